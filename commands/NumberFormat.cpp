#include "commands/NumberFormat.h"

#include <charconv>
#include <cmath>
#include <cstddef>
#include <string_view>
#include <system_error>

namespace {

constexpr int kSignificantDigits = 15;
// Fixed notation covers magnitudes from 10^kLowestFixedExponent to below 10^kSignificantDigits.
constexpr int kLowestFixedExponent = -4;

// A finite, non-zero magnitude rounded to 15 significant digits: digits without trailing zeros
// and the decimal exponent of the first digit.
struct RoundedDecimal
{
    std::string digits;
    int exponent = 0;
};

// to_chars is correctly rounded and ignores the C locale, unlike printf.
RoundedDecimal roundToSignificantDigits(double magnitude)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, magnitude,
                                      std::chars_format::scientific, kSignificantDigits - 1);
    const std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
    // text reads "d.ddddddddddddde+XX"
    const std::size_t e = text.find('e');
    RoundedDecimal rounded;
    for (const char c : text.substr(0, e)) {
        if (c != '.') {
            rounded.digits.push_back(c);
        }
    }
    while (rounded.digits.size() > 1 && rounded.digits.back() == '0') {
        rounded.digits.pop_back();
    }
    std::string_view exponentText = text.substr(e + 1);
    if (exponentText.front() == '+') {
        exponentText.remove_prefix(1);
    }
    std::from_chars(exponentText.data(), exponentText.data() + exponentText.size(),
                    rounded.exponent);
    return rounded;
}

std::string fixedNotation(const RoundedDecimal& r, char decimalSeparator)
{
    const int digitCount = static_cast<int>(r.digits.size());
    if (r.exponent < 0) {
        std::string text { '0', decimalSeparator };
        text.append(static_cast<std::size_t>(-r.exponent - 1), '0');
        text += r.digits;
        return text;
    }
    const int integerDigits = r.exponent + 1;
    if (digitCount <= integerDigits) {
        return r.digits + std::string(static_cast<std::size_t>(integerDigits - digitCount), '0');
    }
    const auto split = static_cast<std::size_t>(integerDigits);
    return r.digits.substr(0, split) + decimalSeparator + r.digits.substr(split);
}

std::string scientificNotation(const RoundedDecimal& r, char decimalSeparator)
{
    std::string text = r.digits.substr(0, 1);
    if (r.digits.size() > 1) {
        text += decimalSeparator;
        text += r.digits.substr(1);
    }
    return text + "E" + std::to_string(r.exponent);
}

} // namespace

std::string formatNumber(double value, char decimalSeparator)
{
    if (std::isnan(value)) {
        return "NAN";
    }
    if (std::isinf(value)) {
        return value < 0 ? "-INF" : "INF";
    }
    if (value == 0) {
        return "0"; // also for -0
    }
    const RoundedDecimal rounded = roundToSignificantDigits(std::fabs(value));
    const bool fixed
        = rounded.exponent >= kLowestFixedExponent && rounded.exponent < kSignificantDigits;
    const std::string sign = value < 0 ? "-" : "";
    return sign
        + (fixed ? fixedNotation(rounded, decimalSeparator)
                 : scientificNotation(rounded, decimalSeparator));
}
