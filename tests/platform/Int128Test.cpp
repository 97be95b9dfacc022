/*
 * Checks the arithmetic of Int128 against results worked out by hand and, where the compiler has a
 * 128-bit integer of its own, against that on random operands. Operands start as 64-bit numbers,
 * and products of them reach the upper word. A result comes back through a cast to std::int64_t,
 * which yields the low 64 bits, so the random test compares wide results as two words, the upper
 * one obtained by dividing by 2^64.
 */
#include "platform/Int128.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <string>

namespace {

constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

// (a * b + c) / d and its remainder, with products that need all 128 bits; the expected values
// are computed by hand (in arbitrary precision), truncating towards zero as C++ does.
struct ProductCase
{
    const char* name;
    // The quotient has to fit in 64 bits, since the test reads only its low word; the remainder
    // does so whenever d does. The remainder takes the sign of the dividend: (min * min - 1) / min
    // gives -(2^63 - 1) and leaves 2^63 - 1.
    std::int64_t a, b, c, d;
    std::int64_t quotient, remainder;
};

constexpr ProductCase productCases[] = {
    { "2^80 / 2^30", std::int64_t { 1 } << 40, std::int64_t { 1 } << 40, 0,
      std::int64_t { 1 } << 30, std::int64_t { 1 } << 50, 0 },
    { "max * 3 / 3", kMax, 3, 0, 3, kMax, 0 },
    { "max * max / max", kMax, kMax, 0, kMax, kMax, 0 },
    { "negative dividend truncates towards zero", -(std::int64_t { 1 } << 62), 7, 5, 7,
      -4611686018427387903, -2 },
    { "carry from the low word", 8589934591, 4294967296, 4294967296, 8589934592, 4294967296, 0 },
    { "remainder of a large product", 123456789123, 987654321987, -1, 1000000007, 121932630502440,
      187830320 },
    { "min * max / min", kMin, kMax, 0, kMin, kMax, 0 },
    { "min * min / min", kMin, kMin, 0, kMin, kMin, 0 },
    { "(min * min - 1) / min", kMin, kMin, -1, kMin, -9223372036854775807, kMax },
    { "negative divisor", 9111001497, 15185002495, 12345, -2305843009213693953, -59,
      2305842920285804133 },
};

TEST(Int128, ProductsDivideBackExactly)
{
    for (const ProductCase& c : productCases) {
        SCOPED_TRACE(c.name);
        const Int128 n = Int128(c.a) * Int128(c.b) + Int128(c.c);
        EXPECT_EQ(static_cast<std::int64_t>(n / Int128(c.d)), c.quotient);
        EXPECT_EQ(static_cast<std::int64_t>(n % Int128(c.d)), c.remainder);
    }
}

TEST(Int128, ComparesAndNegatesAcrossTheWords)
{
    const Int128 big = Int128(std::int64_t { 1 } << 62) * Int128(8); // 2^65
    EXPECT_TRUE(Int128(kMax) < big);
    EXPECT_TRUE(-big < Int128(kMin));
    EXPECT_TRUE(Int128(-1) < Int128(0));
    EXPECT_FALSE(big < big);
    EXPECT_EQ(-(-big), big);
    EXPECT_EQ(big - big, Int128(0));
    // 2^65 - 1 borrows from the upper word and leaves 64 one bits in the lower, which read as a
    // signed number are -1.
    EXPECT_EQ(static_cast<std::int64_t>(big - Int128(1)), -1); // the low word of 2^65 - 1
    EXPECT_EQ(big / Int128(2) - Int128(kMax), Int128(kMax) + Int128(2)); // 2^64 - (2^63 - 1)
}

#if defined(__SIZEOF_INT128__)
// Where the compiler has __int128, every operation must agree with it bit for bit.
std::int64_t lowWord(__int128 v)
{
    return static_cast<std::int64_t>(v);
}
// The value divided by 2^64 (truncated): with the low word it tells the high word apart.
std::int64_t highWord(__int128 v)
{
    // Division rounds towards zero where a shift would round down: for -1 this gives 0, not -1.
    // Both overloads must do the same to be comparable.
    return static_cast<std::int64_t>(v / (__int128(1) << 64));
}
std::int64_t highWord(Int128 v)
{
    // 2^64 does not fit in the 64-bit start value, so it is made as 2^32 * 2^32.
    const Int128 two32(std::int64_t { 1 } << 32);
    return static_cast<std::int64_t>(v / (two32 * two32));
}

TEST(Int128, AgreesWithTheCompilersInt128)
{
    std::mt19937_64 random(20261231u);
    // Operands of every magnitude: a random value shifted right by a random amount.
    const auto operand = [&random] {
        const auto v = static_cast<std::int64_t>(random());
        // The shift keeps the sign and goes up to 63, which leaves only 0 or -1, so small numbers
        // and zero turn up often.
        return v >> (random() % 64);
    };
    for (int i = 0; i < 20000; ++i) {
        const std::int64_t a = operand(), b = operand(), c = operand(), d = operand();
        const std::int64_t e = operand(), f = operand();
        SCOPED_TRACE(std::to_string(a) + " * " + std::to_string(b) + " + " + std::to_string(c)
                     + " vs " + std::to_string(e) + " * " + std::to_string(f) + " / "
                     + std::to_string(d));
        // Widening a before the multiplication makes the product 128 bits wide. The operands
        // cannot overflow what follows: n - m stays within -2^127 and 2^127 - 1.
        const __int128 n = __int128(a) * b + c;
        const __int128 m = __int128(e) * f;
        const Int128 pn = Int128(a) * Int128(b) + Int128(c);
        const Int128 pm = Int128(e) * Int128(f);
        EXPECT_EQ(lowWord(n), static_cast<std::int64_t>(pn));
        EXPECT_EQ(highWord(n), highWord(pn));
        EXPECT_EQ(n < m, pn < pm);
        EXPECT_EQ(lowWord(n - m), static_cast<std::int64_t>(pn - pm));
        EXPECT_EQ(highWord(n - m), highWord(pn - pm));
        // Division by zero is undefined for the compiler's type, so these draws are left out.
        if (d != 0) {
            EXPECT_EQ(lowWord(n / d), static_cast<std::int64_t>(pn / Int128(d)));
            EXPECT_EQ(highWord(n / d), highWord(pn / Int128(d)));
            EXPECT_EQ(lowWord(n % d), static_cast<std::int64_t>(pn % Int128(d)));
        }
        // Here the divisor itself can be wider than 64 bits, which the division by d above does
        // not cover.
        if (m != 0) {
            EXPECT_EQ(lowWord(n / m), static_cast<std::int64_t>(pn / pm));
            EXPECT_EQ(lowWord(n % m), static_cast<std::int64_t>(pn % pm));
            EXPECT_EQ(highWord(n % m), highWord(pn % pm));
        }
    }
}
#endif

} // namespace
