#pragma once

#include <optional>
#include <string_view>

// The conversion of a typed value: the other separator character is first turned into the
// locale's decimal separator ("." into "," in a "," locale, "," into "." in a "." locale), then
// the text must match: blanks, optional sign, digits with at most one separator (a lone separator
// reads as 0), optional exponent, blanks; nothing else. Nothing is returned for text that does
// not match or whose value lies outside the range of a double.
std::optional<double> convertInput(std::string_view text, char decimalSeparator);
