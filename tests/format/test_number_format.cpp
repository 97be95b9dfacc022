#include "commands/NumberFormat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

struct FormatCase
{
    const char* label;
    double value;
    const char* comma; // with "," as the separator
    const char* dot; // with "." as the separator
};

constexpr double kInf = std::numeric_limits<double>::infinity();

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
};

TEST(NumberFormat, FormatsInBothSeparators)
{
    for (const FormatCase& c : kFormatCases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(formatNumber(c.value, ','), c.comma);
        EXPECT_EQ(formatNumber(c.value, '.'), c.dot);
    }
}

} // namespace
