#pragma once

#include "platform/Colors.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

// The 16 colours of the colour grid, in the grid's order (silver before gray).
inline constexpr std::array<TColor, 16> kGridColours = {
    clBlack, clMaroon, clGreen, clOlive,  clNavy, clPurple,  clTeal, clSilver,
    clGray,  clRed,    clLime,  clYellow, clBlue, clFuchsia, clAqua, clWhite,
};

// The colour's name ("clRed", "clBtnFace", "clNone") or "$" and 8 upper-case hex digits.
std::string colourName(TColor c);
// The inverse: a name of the table or "$" with 1 to 8 hex digits; nothing for anything else.
std::optional<TColor> colourFromName(std::string_view name);
