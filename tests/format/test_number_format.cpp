/*
 * Checks the text form of doubles: at most fifteen significant digits, no trailing zeros in the
 * fraction, and either separator. A table fixes chosen results by hand, and a second formatter
 * built on printf serves as the yardstick for a large set of generated values. The table is used
 * again for the variant that writes into a caller's buffer, so both ways of formatting must give
 * the same text.
 */
#include "commands/NumberFormat.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

struct FormatCase
{
    const char* label;
    double value;
    const char* comma; // with "," as the separator
    const char* dot; // with "." as the separator
};

constexpr double kInf = std::numeric_limits<double>::infinity();

// The notation is chosen after rounding to fifteen digits. 999999999999999.9 rounds up to 1E15 and
// turns scientific, while 0.000099999999999999999 rounds up to 0.0001 and stays fixed. Different
// doubles may share a text: the largest subnormal and the smallest normal both give
// 2.2250738585072E-308.
const FormatCase kFormatCases[] = {
    { "whole number", 100, "100", "100" },
    { "negative whole", -45, "-45", "-45" },
    { "fraction", 2.5, "2,5", "2.5" },
    { "below one", 0.5, "0,5", "0.5" },
    { "smallest fixed", 0.0001, "0,0001", "0.0001" },
    { "first scientific below", 0.00001, "1E-5", "1E-5" },
    { "large scientific", 2.5e20, "2,5E20", "2.5E20" },
    { "zero", 0.0, "0", "0" },
    { "negative zero", -0.0, "0", "0" },
    { "infinity", kInf, "INF", "INF" },
    { "negative infinity", -kInf, "-INF", "-INF" },
    { "not a number", std::numeric_limits<double>::quiet_NaN(), "NAN", "NAN" },
    { "trailing zeros dropped", 1.2500, "1,25", "1.25" },
    { "binary noise rounded away", 0.1 + 0.2, "0,3", "0.3" },
    { "fifteen digits kept", 123456789012345, "123456789012345", "123456789012345" },
    { "fifteen significant digits with fraction", 1234567.12345678, "1234567,12345678",
      "1234567.12345678" },
    { "sixteenth digit rounded", 1.0000000000000049, "1", "1" },
    { "largest fixed", 999999999999999, "999999999999999", "999999999999999" },
    { "rounds up to 1E15", 999999999999999.9, "1E15", "1E15" },
    { "exactly 1E15", 1e15, "1E15", "1E15" },
    { "rounds up into fixed", 0.000099999999999999999, "0,0001", "0.0001" },
    { "just below fixed", 9.99999999999999e-5, "9,99999999999999E-5", "9.99999999999999E-5" },
    { "negative fraction", -0.375, "-0,375", "-0.375" },
    { "negative scientific", -1.5e-7, "-1,5E-7", "-1.5E-7" },
    { "largest double", std::numeric_limits<double>::max(), "1,79769313486232E308",
      "1.79769313486232E308" },
    { "smallest subnormal", std::numeric_limits<double>::denorm_min(), "4,94065645841247E-324",
      "4.94065645841247E-324" },
    { "huge whole", 1e300, "1E300", "1E300" },
    { "thousand", 1000, "1000", "1000" },
    { "zeros inside fraction", 10.0625, "10,0625", "10.0625" },
    { "negative fifteen-digit whole", -123456789012345, "-123456789012345", "-123456789012345" },
    { "whole beyond fifteen digits", 1234567890123456, "1,23456789012346E15",
      "1.23456789012346E15" },
    { "shortest digits longer than fifteen", 0.30000000000000004, "0,3", "0.3" },
    { "seventeen shortest digits rounded up", 2.0000000000000004, "2", "2" },
    { "largest subnormal", 2.2250738585072009e-308, "2,2250738585072E-308",
      "2.2250738585072E-308" },
    { "smallest normal", DBL_MIN, "2,2250738585072E-308", "2.2250738585072E-308" },
    { "negative huge", -1e300, "-1E300", "-1E300" },
    { "fraction of a large number", 12345678901234.5, "12345678901234,5", "12345678901234.5" },
    { "exponent of three digits", 1.5e-100, "1,5E-100", "1.5E-100" },
};

TEST(NumberFormat, FormatsInBothSeparators)
{
    for (const FormatCase& c : kFormatCases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(formatNumber(c.value, ','), c.comma);
        EXPECT_EQ(formatNumber(c.value, '.'), c.dot);
    }
}

// The same format by another road: printf's correctly rounded digits, put together as text.
std::string modelFormat(double value, char separator)
{
    // NaN and infinity must leave before the digits are taken, because printf writes words for
    // them and the positions used below would not hold digits.
    if (std::isnan(value)) {
        return "NAN";
    }
    if (std::isinf(value)) {
        return value < 0 ? "-INF" : "INF";
    }
    // Negative zero also compares equal to zero, so it leaves here without a sign.
    if (value == 0) {
        return "0";
    }
    char text[64];
    // One digit before the point and fourteen after it make fifteen significant digits. The
    // absolute value keeps a minus sign out of text[0], and the longest result, with a three-digit
    // exponent, has 21 characters.
    std::snprintf(text, sizeof text, "%.14e", std::fabs(value));
    // Joins the first digit to the fourteen behind the point, so 2.5 gives 25 followed by thirteen
    // zeros.
    std::string digits = std::string(1, text[0]) + std::string(text + 2, 14);
    // Taken from the rounded text and not from the value, so a carry into the next power of ten is
    // already counted.
    const int exponent = std::atoi(std::strchr(text, 'e') + 1);
    // At least one digit stays, which the branches below rely on.
    while (digits.size() > 1 && digits.back() == '0') {
        digits.pop_back();
    }
    std::string shown;
    // Fixed notation covers the exponents -4 to 14, that is 0.0001 up to 999999999999999.
    if (exponent < -4 || exponent >= 15) {
        shown = digits.substr(0, 1) + (digits.size() > 1 ? separator + digits.substr(1) : "") + "E"
            + std::to_string(exponent);
    } else if (exponent < 0) {
        shown = { '0', separator };
        // An exponent of -4 puts three zeros between the separator and the first digit: 0.0001 has
        // the digits 1 and becomes 0, separator, 000, 1.
        shown.append(static_cast<std::size_t>(-exponent - 1), '0');
        shown += digits;
    } else {
        // Puts back the zeros of a whole number that were stripped above: 1000 has the digits 1
        // and exponent 3, so it is filled to four digits. Without this the cut below would give 1.
        digits.resize(std::max<std::size_t>(digits.size(), exponent + 1), '0');
        shown = digits.substr(0, exponent + 1);
        if (digits.size() > static_cast<std::size_t>(exponent + 1)) {
            shown += separator + digits.substr(exponent + 1);
        }
    }
    return (value < 0 ? "-" : "") + shown;
}

// Values of every kind: any bit pattern, whole numbers of any length, short decimal fractions,
// and the neighbours of the powers of ten where the notation or the digit count changes.
std::vector<double> manyValues()
{
    // The fixed seed gives the same values on every run, so a failure can be repeated.
    std::mt19937_64 random(15);
    std::vector<double> values;
    for (int i = 0; i < 20000; ++i) {
        const std::uint64_t bits = random();
        double any = 0;
        // Copying the bits reaches subnormals, infinities and NaNs as well, which a numeric
        // conversion of the integer would not.
        std::memcpy(&any, &bits, sizeof any);
        values.push_back(any);
        // The random shift of 0 to 63 bits varies the length; unshifted numbers would nearly all
        // have 19 or 20 digits.
        values.push_back(static_cast<double>(random() >> (random() % 64)));
        values.push_back(
            static_cast<double>(static_cast<std::int64_t>(random() % 2000001) - 1000000)
            / std::pow(10.0, static_cast<double>(random() % 12)));
        // The factor 1 to 1000 with exponents from -1100 to -1041 stays below the normal range, so
        // the results are subnormal or underflow to zero.
        values.push_back(std::ldexp(static_cast<double>(random() % 1000 + 1),
                                    static_cast<int>(random() % 60) - 1100));
    }
    // The range goes past both ends of double on purpose: the lowest powers become zero and the
    // highest infinity.
    for (int power = -330; power <= 310; ++power) {
        const double p = std::pow(10.0, power);
        for (const double v : { p, std::nextafter(p, 0.0), std::nextafter(p, HUGE_VAL),
                                p * 0.99999999999999995, p * 9.9999999999999995 }) {
            values.push_back(v);
            values.push_back(-v);
        }
    }
    return values;
}

TEST(NumberFormat, AgreesWithPrintfsRoundingOnManyValues)
{
    for (const double value : manyValues()) {
        for (const char separator : { ',', '.' }) {
            // ASSERT stops at the first mismatch instead of reporting thousands; hexfloat then
            // shows the exact value, which decimal output might round.
            ASSERT_EQ(formatNumber(value, separator), modelFormat(value, separator))
                << std::hexfloat << value;
        }
    }
}

TEST(NumberFormat, WritesIntoABufferWhatItReturns)
{
    char text[kNumberTextCapacity + 1];
    for (const FormatCase& c : kFormatCases) {
        SCOPED_TRACE(c.label);
        // The string is bounded by what writeNumber returns, so the test does not rely on a NUL
        // behind the text.
        EXPECT_EQ(std::string(text, writeNumber(text, c.value, ',')), c.comma);
    }
}

} // namespace
