// correctSinCos gives the double nearest the true sine and cosine. The oracle: angles whose
// correctly rounded values mpmath computed at 300 bits (SinCosCases.h: typed half degrees, the
// spiral's angles, 400 that glibc rounds otherwise, huge and tiny arguments, the double nearest
// a multiple of pi/2); tests/turtle/check_sincos.py checks a million more where mpmath is
// installed.

#include "turtle/CorrectSinCos.h"

#include "platform/StdGaps.h"
#include "tests/turtle/SinCosCases.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

namespace {

std::uint64_t bitsOf(double v)
{
    return zoz::bit_cast<std::uint64_t>(v);
}

TEST(CorrectSinCos, EveryAngleOfTheTableIsRoundedAsMpmathRoundsIt)
{
    int wrong = 0;
    for (const auto& c : kSinCosCases) {
        const double x = zoz::bit_cast<double>(c[0]);
        const CorrectSinCos r = correctSinCos(x);
        if (bitsOf(r.sin) != c[1] || bitsOf(r.cos) != c[2]) {
            ++wrong;
            ADD_FAILURE() << "x = " << x << " (0x" << std::hex << c[0] << ")";
        }
        if (wrong > 10) {
            break;
        }
    }
}

TEST(CorrectSinCos, SymmetricBoundedAndDefinedEverywhere)
{
    std::mt19937_64 random(11);
    for (int i = 0; i < 20000; ++i) {
        double x = zoz::bit_cast<double>(random() >> 1);
        if (!std::isfinite(x)) {
            continue;
        }
        if (i % 2 == 0) {
            x = std::ldexp(static_cast<double>(random() >> 11), -53) * 1000;
        }
        const CorrectSinCos r = correctSinCos(x);
        const CorrectSinCos m = correctSinCos(-x);
        ASSERT_EQ(bitsOf(m.sin), bitsOf(-r.sin)) << x;
        ASSERT_EQ(bitsOf(m.cos), bitsOf(r.cos)) << x;
        ASSERT_LE(std::fabs(r.sin), 1.0);
        ASSERT_LE(std::fabs(r.cos), 1.0);
    }
    for (const double x :
         { std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
           std::numeric_limits<double>::quiet_NaN() }) {
        EXPECT_TRUE(std::isnan(correctSinCos(x).sin));
        EXPECT_TRUE(std::isnan(correctSinCos(x).cos));
    }
    // Below 2^-27 sin x rounds to x and cos x to 1; zero keeps its sign.
    EXPECT_EQ(bitsOf(correctSinCos(-0.0).sin), bitsOf(-0.0));
    EXPECT_EQ(correctSinCos(1e-10).sin, 1e-10);
    EXPECT_EQ(correctSinCos(1e-10).cos, 1.0);
    EXPECT_EQ(correctSinCos(0.0).cos, 1.0);
}

} // namespace
