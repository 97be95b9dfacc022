// The bridge's own number text must be the standard library's text exactly: the same shortest
// digits, the same rounded digits, the same doubles read back. Where the library has its own,
// it is the oracle on many values; everywhere, hand-worked cases and the defining properties
// (reads back exactly, no shorter text does) hold.

#include "platform/StdGaps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

namespace {

using zoz::float_chars::precise;
using zoz::float_chars::read;
using zoz::float_chars::shortest;

// Needs the start of the buffer because the result holds only the end of the text, which has no
// terminating null. A failure becomes a marker that no number text can equal, so the comparison
// fails and shows it.
std::string text(std::to_chars_result result, const char* start)
{
    if (result.ec != std::errc()) {
        return "<too large>";
    }
    // The cast gives both pointers the same type, which the range constructor of std::string
    // requires.
    return std::string(start, static_cast<const char*>(result.ptr));
}

std::string plain(double v)
{
    char buffer[400];
    return text(shortest(buffer, buffer + sizeof buffer, v), buffer);
}

std::string scientific(double v)
{
    char buffer[400];
    return text(shortest(buffer, buffer + sizeof buffer, v, std::chars_format::scientific), buffer);
}

std::string fixed(double v, int precision)
{
    // Room for a sign, the 309 digits before the point of the largest double, the point and up to
    // 889 decimals.
    char buffer[1200];
    return text(precise(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, precision),
                buffer);
}

std::string scientific(double v, int precision)
{
    char buffer[1200];
    return text(
        precise(buffer, buffer + sizeof buffer, v, std::chars_format::scientific, precision),
        buffer);
}

// What one read gives back: used counts the characters taken from the start of the text, and value
// holds the number, or the earlier value if the read failed.
struct Read
{
    std::errc ec;
    std::ptrdiff_t used;
    double value;
};

// The number passed as before shows whether a failed read left the variable alone, as from_chars
// must. An expected value of 12345 in a failing case means just that.
Read readText(const std::string& s, double before = 12345.0)
{
    double value = before;
    const auto r = read(s.data(), s.data() + s.size(), value, std::chars_format::general);
    return { r.ec, r.ptr - s.data(), value };
}

// Comparing bits tells -0.0 from 0.0, which == calls equal.
std::uint64_t bitsOf(double v)
{
    return zoz::bit_cast<std::uint64_t>(v);
}

constexpr double kMinSubnormal = std::numeric_limits<double>::denorm_min();
constexpr double kMax = std::numeric_limits<double>::max();

TEST(FloatChars, ShortestTextOfHandWorkedValues)
{
    struct Case
    {
        double value;
        const char* plain;
        const char* scientific;
    };
    // Without a format the shorter of the fixed and the scientific text wins, and fixed wins a
    // tie. 1e-4 is "1e-04" because "0.0001" is one character longer, while 0.001 and 1e-03 both
    // take five, so it stays fixed. The value near 1.2e21 is such a tie as well, with 22
    // characters either way.
    const Case cases[] = {
        { 0.0, "0", "0e+00" },
        { -0.0, "-0", "-0e+00" },
        { 1.0, "1", "1e+00" },
        { 0.1, "0.1", "1e-01" },
        { 0.3, "0.3", "3e-01" },
        { 0.1 + 0.2, "0.30000000000000004", "3.0000000000000004e-01" },
        { 123456.0, "123456", "1.23456e+05" },
        { 1e-4, "1e-04", "1e-04" },
        { 1.5e-5, "1.5e-05", "1.5e-05" },
        { 0.001, "0.001", "1e-03" },
        { 1e21, "1e+21", "1e+21" },
        { 1e23, "1e+23", "1e+23" }, // the double nearest 10^23 lies below it
        { 5e-324, "5e-324", "5e-324" },
        { kMax, "1.7976931348623157e+308", "1.7976931348623157e+308" },
        { 2.2250738585072014e-308, "2.2250738585072014e-308", "2.2250738585072014e-308" },
        // A whole number wider than its 17 digits is written with all of its own digits.
        { 1.2345678901234567e21, "1234567890123456774144", "1.2345678901234568e+21" },
        { 36028797018963968.0, "36028797018963968", "3.602879701896397e+16" },
        { std::numeric_limits<double>::infinity(), "inf", "inf" },
        { -std::numeric_limits<double>::infinity(), "-inf", "-inf" },
        { std::numeric_limits<double>::quiet_NaN(), "nan", "nan" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(plain(c.value), c.plain) << c.plain;
        EXPECT_EQ(scientific(c.value), c.scientific) << c.plain;
    }
}

TEST(FloatChars, RoundedTextOfHandWorkedValues)
{
    EXPECT_EQ(fixed(0.5, 0), "0"); // half to even
    EXPECT_EQ(fixed(1.5, 0), "2");
    EXPECT_EQ(fixed(2.5, 0), "2");
    EXPECT_EQ(fixed(0.125, 2), "0.12"); // exactly halfway
    // Halfway again, but the even neighbour is now the upper one: 0.375 lies between 0.37 and
    // 0.38, and 8 is even.
    EXPECT_EQ(fixed(0.375, 2), "0.38");
    EXPECT_EQ(fixed(0.1, 20), "0.10000000000000000555");
    // The carry runs through all the nines and makes the whole part one digit longer.
    EXPECT_EQ(fixed(999.9999996, 6), "1000.000000");
    // The sign stays even when rounding leaves only zeros.
    EXPECT_EQ(fixed(-1e-7, 6), "-0.000000");
    EXPECT_EQ(fixed(5e-7, 6), "0.000000"); // just below half a millionth
    EXPECT_EQ(fixed(6e-7, 6), "0.000001");
    EXPECT_EQ(fixed(0.0, 3), "0.000");
    EXPECT_EQ(fixed(1e22, 0), "10000000000000000000000");
    EXPECT_EQ(scientific(9.995, 2), "9.99e+00"); // 9.995 is stored below the halfway point
    // Rounding gives 10.00, so the digits have to be shifted back to 1.00 and the exponent raised
    // by one.
    EXPECT_EQ(scientific(9.9996, 2), "1.00e+01");
    EXPECT_EQ(scientific(0.0, 3), "0.000e+00");
    EXPECT_EQ(scientific(1.0 / 3, 14), "3.33333333333333e-01");
    EXPECT_EQ(scientific(5e-324, 3), "4.941e-324");
    // Rounded text may name a number larger than the largest double, so this one would not read
    // back.
    EXPECT_EQ(scientific(kMax, 0), "2e+308");
}

TEST(FloatChars, ATooShortBufferIsReported)
{
    // Four characters cannot hold the 19 of "0.30000000000000004". The pointer must then be the
    // end of the buffer, as with std::to_chars.
    char buffer[4];
    const auto r = shortest(buffer, buffer + sizeof buffer, 0.30000000000000004);
    EXPECT_EQ(r.ec, std::errc::value_too_large);
    EXPECT_EQ(r.ptr, buffer + sizeof buffer);
}

TEST(FloatChars, ReadsHandWorkedTexts)
{
    struct Case
    {
        const char* text;
        std::errc ec;
        std::ptrdiff_t used;
        double value; // 12345 where the value must stay untouched
    };
    // The longest valid start of the text is read. An exponent without digits is not part of it,
    // so "1e+" uses one character, and a leading plus makes the text invalid. A number out of
    // range is still used up whole: "1e400" reports five characters but leaves the value alone.
    const Case cases[] = {
        { "1", std::errc(), 1, 1.0 },
        { "-2.5e3", std::errc(), 6, -2500.0 },
        { ".5", std::errc(), 2, 0.5 },
        { "5.", std::errc(), 2, 5.0 },
        { "1e", std::errc(), 1, 1.0 },
        { "1e+", std::errc(), 1, 1.0 },
        { "1x", std::errc(), 1, 1.0 },
        { "0.1", std::errc(), 3, 0.1 },
        { "00000.0000e5", std::errc(), 12, 0.0 },
        { "-0", std::errc(), 2, -0.0 },
        { "+1", std::errc::invalid_argument, 0, 12345.0 },
        { ".", std::errc::invalid_argument, 0, 12345.0 },
        { "-", std::errc::invalid_argument, 0, 12345.0 },
        { "e5", std::errc::invalid_argument, 0, 12345.0 },
        { "1e400", std::errc::result_out_of_range, 5, 12345.0 },
        { "1e-400", std::errc::result_out_of_range, 6, 12345.0 },
        { "1.7976931348623158e308", std::errc(), 22, kMax },
        { "1.7976931348623159e308", std::errc::result_out_of_range, 22, 12345.0 },
        // Half the smallest subnormal rounds to even (zero): out of range; above it, the subnormal.
        { "2.4703282292062327e-324", std::errc::result_out_of_range, 23, 12345.0 },
        { "2.4703282292062328e-324", std::errc(), 23, kMinSubnormal },
        // 1 + 2^-53 exactly halfway between 1 and the next double: to even, 1.
        { "1.00000000000000011102230246251565404236316680908203125", std::errc(), 55, 1.0 },
        { "1.00000000000000011102230246251565404236316680908203126", std::errc(), 55,
          std::nextafter(1.0, 2.0) },
        { "1e99999999999999999999", std::errc::result_out_of_range, 22, 12345.0 },
        { "infinity", std::errc(), 8, std::numeric_limits<double>::infinity() },
        { "-INF", std::errc(), 4, -std::numeric_limits<double>::infinity() },
    };
    for (const Case& c : cases) {
        const Read r = readText(c.text);
        EXPECT_EQ(r.ec, c.ec) << c.text;
        EXPECT_EQ(r.used, c.used) << c.text;
        EXPECT_EQ(bitsOf(r.value), bitsOf(c.value)) << c.text;
    }
    // NaN stands outside the table because many bit patterns are NaN and the table compares bits.
    // The parentheses and their content belong to the text, which makes eight characters.
    EXPECT_TRUE(std::isnan(readText("nan(box)").value));
    EXPECT_EQ(readText("nan(box)").used, 8);
}

TEST(FloatChars, DigitsBeyondTheKeptOnesStillDecideAHalfwayCase)
{
    // The text of 1 + 2^-53, followed by 900 zeros. A reader that keeps a limited number of digits
    // must still remember whether anything after them was not zero: the final 1 alone moves the
    // result to the next double.
    const std::string halfway
        = "1.00000000000000011102230246251565404236316680908203125" + std::string(900, '0');
    EXPECT_EQ(bitsOf(readText(halfway).value), bitsOf(1.0));
    EXPECT_EQ(bitsOf(readText(halfway + "1").value), bitsOf(std::nextafter(1.0, 2.0)));
}

// Doubles of every kind: any bit pattern, short decimals, wide ranges of exponents, subnormals.
double sample(std::mt19937_64& random, int kind)
{
    // One draw per call whatever the kind, so a fixed seed gives the same values on each run.
    const std::uint64_t bits = random();
    // The callers pass their loop counter, so the four kinds take turns.
    switch (kind % 4) {
    case 0:
        // May also be an infinity or a NaN; a caller that cannot use those has to skip them.
        return zoz::bit_cast<double>(bits);
    case 1:
        // A number from 0 to 99999 divided by one from 1 to 1000; the added 1 keeps the divisor
        // from being zero.
        return static_cast<double>(bits % 100000) / static_cast<double>(1 + (bits >> 40) % 1000);
    case 2:
        // The shift leaves 53 bits, which a double holds exactly, and the exponent runs from -150
        // to 49.
        return std::ldexp(static_cast<double>(bits >> 11), static_cast<int>(bits % 200) - 150);
    default:
        // The mask keeps the sign and the 52 fraction bits and clears the exponent field.
        return zoz::bit_cast<double>(bits & 0x800FFFFFFFFFFFFFu); // subnormal
    }
}

TEST(FloatChars, ShortestTextReadsBackAndNothingShorterDoes)
{
    std::mt19937_64 random(2);
    for (int i = 0; i < 50000; ++i) {
        const double v = sample(random, i);
        if (!std::isfinite(v) || v == 0) {
            continue;
        }
        const std::string s = scientific(v);
        ASSERT_EQ(bitsOf(readText(s).value), bitsOf(v)) << s;
        // Counts the significant digits: the position of the e, less the point and the sign. For
        // "-1.5e-05" that is 4 - 1 - 1 = 2.
        const std::size_t digits
            = s.find('e') - (s.find('.') == std::string::npos ? 0 : 1) - (v < 0 ? 1 : 0);
        if (digits > 1) {
            // The precision counts only digits after the point, so digits - 2 gives a text with
            // one digit fewer in all. It is the closest one of that length and must read back as
            // another double.
            const std::string shorter = scientific(v, static_cast<int>(digits) - 2);
            EXPECT_NE(bitsOf(readText(shorter).value), bitsOf(v)) << s << " " << shorter;
        }
    }
}

TEST(FloatChars, SameTextAsTheStandardLibrary)
{
    // The skip shows in the test report, while the #if below keeps the library calls from being
    // compiled where they do not exist.
    if (!zoz::kLibraryFloatChars) {
        GTEST_SKIP() << "this standard library has no floating-point to_chars";
    }
#if defined(__cpp_lib_to_chars)
    std::mt19937_64 random(1);
    char a[1200];
    for (int i = 0; i < 100000; ++i) {
        const double v = sample(random, i);
        ASSERT_EQ(plain(v), text(std::to_chars(a, a + sizeof a, v), a));
        ASSERT_EQ(scientific(v),
                  text(std::to_chars(a, a + sizeof a, v, std::chars_format::scientific), a));
        // From 0 to 16 decimals. As 17 and 4 have no common factor, each kind of sample meets each
        // precision in time.
        const int precision = i % 17;
        ASSERT_EQ(
            scientific(v, precision),
            text(std::to_chars(a, a + sizeof a, v, std::chars_format::scientific, precision), a));
        // Keeps the whole part to about thirty digits; NaN fails the comparison too and is left
        // out.
        if (std::fabs(v) < 1e30) {
            ASSERT_EQ(fixed(v, 6),
                      text(std::to_chars(a, a + sizeof a, v, std::chars_format::fixed, 6), a));
        }
        // Read back text of any length, from 1 to 25 digits, like the library.
        const std::string t = scientific(v, i % 25);
        // The same start value as the default of readText, so the bits also agree when both
        // readers fail and leave it untouched.
        double expected = 12345.0;
        const auto r = std::from_chars(t.data(), t.data() + t.size(), expected);
        const Read got = readText(t);
        ASSERT_EQ(got.ec, r.ec) << t;
        ASSERT_EQ(got.used, r.ptr - t.data()) << t;
        ASSERT_EQ(bitsOf(got.value), bitsOf(expected)) << t;
    }
#endif
}

TEST(FloatChars, ReadsRandomDecimalsAsTheStandardLibrary)
{
    if (!zoz::kLibraryFloatChars) {
        GTEST_SKIP() << "this standard library has no floating-point from_chars";
    }
#if defined(__cpp_lib_to_chars)
    std::mt19937_64 random(3);
    for (int i = 0; i < 50000; ++i) {
        std::string t = random() % 3 == 0 ? "-" : "";
        const int n = 1 + static_cast<int>(random() % 40);
        // The point goes before the digit with this index, so a text can start with a point but
        // not end its digits with one; -1 means no point.
        const int point = random() % 2 != 0 ? static_cast<int>(random() % n) : -1;
        for (int j = 0; j < n; ++j) {
            if (j == point) {
                t.push_back('.');
            }
            t.push_back(static_cast<char>('0' + random() % 10));
        }
        if (random() % 2 != 0) {
            t.push_back(random() % 2 != 0 ? 'e' : 'E');
            // Exponents from -350 to 349 go past the range of a double at both ends, so overflow
            // and underflow are compared as well. to_string writes the minus itself.
            t.append(std::to_string(static_cast<int>(random() % 700) - 350));
        }
        double expected = 12345.0;
        const auto r = std::from_chars(t.data(), t.data() + t.size(), expected);
        const Read got = readText(t);
        ASSERT_EQ(got.ec, r.ec) << t;
        ASSERT_EQ(got.used, r.ptr - t.data()) << t;
        ASSERT_EQ(bitsOf(got.value), bitsOf(expected)) << t;
    }
#endif
}

} // namespace
