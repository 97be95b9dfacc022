#include "commands/NumberFormat.h"
#include "platform/StdGaps.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

constexpr int kSignificantDigits = 15;
// Fixed notation covers magnitudes from 10^kLowestFixedExponent to below 10^kSignificantDigits.
constexpr int kLowestFixedExponent = -4;
constexpr double kFirstScientificWhole = 1e15;

// A finite, non-zero magnitude rounded to 15 significant digits: digits without trailing zeros
// and the decimal exponent of the first digit.
struct RoundedDecimal
{
    char digits[kSignificantDigits + 2];
    int count = 0;
    int exponent = 0;
};

// Reads to_chars' scientific text "d.ddde+XX" into digits and exponent, without trailing zeros.
RoundedDecimal readScientific(const char* text, const char* end)
{
    RoundedDecimal rounded;
    const char* p = text;
    for (; p != end && *p != 'e'; ++p) {
        if (*p != '.') {
            rounded.digits[rounded.count++] = *p;
        }
    }
    while (rounded.count > 1 && rounded.digits[rounded.count - 1] == '0') {
        --rounded.count;
    }
    const bool negative = p[1] == '-';
    int exponent = 0;
    for (p += 2; p != end; ++p) {
        exponent = exponent * 10 + (*p - '0');
    }
    rounded.exponent = negative ? -exponent : exponent;
    return rounded;
}

// to_chars is correctly rounded and ignores the C locale, unlike printf. The shortest digits
// that read back as the value are the value rounded to 15 digits whenever there are at most 15 of
// them: a normal double's spacing is below a fifth of that of 15-digit decimals, so no other
// 15-digit decimal lies as close. Subnormals have too few bits for that and take the long way.
RoundedDecimal roundToSignificantDigits(double magnitude)
{
    char buffer[64];
    if (magnitude >= DBL_MIN) {
        const auto shortest = zoz::to_chars(buffer, buffer + sizeof buffer, magnitude,
                                            std::chars_format::scientific);
        const RoundedDecimal rounded = readScientific(buffer, shortest.ptr);
        if (rounded.count <= kSignificantDigits) {
            return rounded;
        }
    }
    const auto result = zoz::to_chars(buffer, buffer + sizeof buffer, magnitude,
                                      std::chars_format::scientific, kSignificantDigits - 1);
    return readScientific(buffer, result.ptr);
}

char* copyText(char* out, const char* text)
{
    const std::size_t length = std::strlen(text);
    std::memcpy(out, text, length);
    return out + length;
}

char* writeFixed(char* out, const RoundedDecimal& r, char decimalSeparator)
{
    if (r.exponent < 0) {
        *out++ = '0';
        *out++ = decimalSeparator;
        out = std::fill_n(out, -r.exponent - 1, '0');
        return std::copy_n(r.digits, r.count, out);
    }
    const int integerDigits = r.exponent + 1;
    if (r.count <= integerDigits) {
        out = std::copy_n(r.digits, r.count, out);
        return std::fill_n(out, integerDigits - r.count, '0');
    }
    out = std::copy_n(r.digits, integerDigits, out);
    *out++ = decimalSeparator;
    return std::copy_n(r.digits + integerDigits, r.count - integerDigits, out);
}

char* writeScientific(char* out, const RoundedDecimal& r, char decimalSeparator)
{
    *out++ = r.digits[0];
    if (r.count > 1) {
        *out++ = decimalSeparator;
        out = std::copy_n(r.digits + 1, r.count - 1, out);
    }
    *out++ = 'E';
    return std::to_chars(out, out + 8, r.exponent).ptr;
}

} // namespace

char* writeNumber(char* out, double value, char decimalSeparator)
{
    if (std::isnan(value)) {
        return copyText(out, "NAN");
    }
    if (std::isinf(value)) {
        return copyText(out, value < 0 ? "-INF" : "INF");
    }
    if (value == 0) {
        return copyText(out, "0"); // also for -0
    }
    if (value < 0) {
        *out++ = '-';
    }
    const double magnitude = std::fabs(value);
    // Whole numbers in fixed notation are their own digits, the most common values by far.
    if (magnitude < kFirstScientificWhole && magnitude == std::floor(magnitude)) {
        return std::to_chars(out, out + kSignificantDigits, static_cast<std::uint64_t>(magnitude))
            .ptr;
    }
    const RoundedDecimal rounded = roundToSignificantDigits(magnitude);
    const bool fixed
        = rounded.exponent >= kLowestFixedExponent && rounded.exponent < kSignificantDigits;
    return fixed ? writeFixed(out, rounded, decimalSeparator)
                 : writeScientific(out, rounded, decimalSeparator);
}

std::string formatNumber(double value, char decimalSeparator)
{
    char text[kNumberTextCapacity];
    return std::string(text, writeNumber(text, value, decimalSeparator));
}
