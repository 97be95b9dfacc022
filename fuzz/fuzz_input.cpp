// Checks the value input against an independent reading: a regular expression for the grammar
// and strtod in the "C" locale for the value; accepted values must also survive the table's
// number format and read back to the same 15-digit value.
#include "commands/NumberFormat.h"
#include "commands/NumberInput.h"

#include <cctype>
#include <cerrno>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <regex>
#include <string>
#include <string_view>

namespace {

[[noreturn]] void fail(const char* what, std::string_view text, char separator)
{
    std::fprintf(stderr, "%s (separator '%c', %zu bytes): '%.*s'\n", what, separator, text.size(),
                 static_cast<int>(text.size()), text.data());
    std::abort();
}

// The expected result: the grammar as a regular expression over the text with both separator
// spellings turned into ".", then strtod; overflow is no number, underflow is.
std::optional<double> referenceValue(std::string_view text)
{
    std::string normalised(text);
    for (char& c : normalised) {
        if (c == ',') {
            c = '.';
        }
    }
    static const std::regex grammar(" *[+-]?([0-9]+(\\.[0-9]*)?|\\.[0-9]*)([eE][+-]?[0-9]+)? *");
    if (normalised.find('\0') != std::string::npos || !std::regex_match(normalised, grammar)) {
        return std::nullopt;
    }
    // strtod would read "." as nothing; the program reads a lone separator as 0.
    std::string forStrtod;
    for (std::size_t i = 0; i < normalised.size(); ++i) {
        const char c = normalised[i];
        if (c == ' ') {
            continue;
        }
        const bool digitBefore
            = i > 0 && std::isdigit(static_cast<unsigned char>(normalised[i - 1]));
        if (c == '.' && !digitBefore) {
            forStrtod += '0';
        }
        forStrtod += c;
    }
    errno = 0;
    char* end = nullptr;
    const double value = std::strtod(forStrtod.c_str(), &end);
    if (end != forStrtod.c_str() + forStrtod.size()) {
        fail("reference could not read an accepted text", text, '.');
    }
    if (errno == ERANGE && std::isinf(value)) {
        return std::nullopt;
    }
    return value;
}

// Above this magnitude the 15-digit rounding lies beyond the largest double, so the shown text
// ("1,79769313486232E308") cannot be read back; such values only come from files.
constexpr double kLargestReadableShown = 1.79769313486231e308;

bool sameNumber(double a, double b)
{
    return a == b && std::signbit(a) == std::signbit(b);
}

// Both directions of the table's format: the shown text reads back to a value that shows the
// same.
void checkFormatRoundTrip(double value, char separator, std::string_view input)
{
    const std::string shown = formatNumber(value, separator);
    const std::optional<double> back = convertInput(shown, separator);
    if (!back) {
        fail("formatted value does not read back", input, separator);
    }
    if (formatNumber(*back, separator) != shown) {
        fail("formatted value changes on reading back", input, separator);
    }
    const double relative = std::fabs(*back - value) / std::fabs(value);
    if (value != 0 && !(relative <= 1e-14)) {
        fail("formatted value is off by more than its 15 digits", input, separator);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    std::setlocale(LC_ALL, "C");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 4096) {
        return 0;
    }
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::optional<double> expected = referenceValue(text);
    for (const char separator : { ',', '.' }) {
        const std::optional<double> actual = convertInput(text, separator);
        if (actual.has_value() != expected.has_value()) {
            fail(actual ? "accepted, reference refuses" : "refused, reference accepts", text,
                 separator);
        }
        if (!actual) {
            continue;
        }
        if (!sameNumber(*actual, *expected)) {
            fail("value differs from strtod", text, separator);
        }
        if (std::fabs(*actual) <= kLargestReadableShown) {
            checkFormatRoundTrip(*actual, separator, text);
        }
    }
    return 0;
}
