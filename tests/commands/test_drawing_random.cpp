// The benchmark drawings' generator: SplitMix64 to the bit (the reference outputs for seed 0), and
// bounded integers that stay in their range and come up about equally often.

#include "bench/DrawingRandom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>

namespace {

TEST(DrawingRandom, GivesTheReferenceSplitMix64Outputs)
{
    // Each call advances the generator, so the three values are checked in sequence from one
    // object.
    DrawingRandom random(0);
    EXPECT_EQ(random.next(), 0xE220A8397B1DCDAFu);
    EXPECT_EQ(random.next(), 0x6E789E6AA1B965F4u);
    EXPECT_EQ(random.next(), 0x06C45D188009454Fu);
}

TEST(DrawingRandom, BoundedIntegersCoverTheirRangeEvenly)
{
    struct Range
    {
        int lo, hi;
    };
    for (const Range r : { Range { 1, 8 }, Range { 0, 99 }, Range { -3, 3 }, Range { 50, 50 } }) {
        SCOPED_TRACE(testing::Message() << r.lo << " .. " << r.hi);
        DrawingRandom random(20261215);
        // The widest range, 0 to 99, just fills these slots; a wider one needs a larger array.
        std::array<int, 100> counts {};
        const int values = r.hi - r.lo + 1;
        // An even spread gives 2000 per value, so the same bounds serve every range.
        const int draws = 2000 * values;
        for (int i = 0; i < draws; ++i) {
            const int v = random.between(r.lo, r.hi);
            // Asserted, because a value outside the range would index outside its slots; -3 to 3
            // uses slots 0 to 6.
            ASSERT_GE(v, r.lo);
            ASSERT_LE(v, r.hi);
            ++counts[static_cast<std::size_t>(v - r.lo)];
        }
        for (int v = 0; v < values; ++v) {
            // The standard deviation is at most about 45, so 300 either way leaves ample room.
            EXPECT_GT(counts[static_cast<std::size_t>(v)], 1700) << "value " << r.lo + v;
            EXPECT_LT(counts[static_cast<std::size_t>(v)], 2300) << "value " << r.lo + v;
        }
    }
}

TEST(DrawingRandom, UnitFractionsLieInTheHalfOpenInterval)
{
    DrawingRandom random(360);
    double least = 1, most = 0;
    for (int i = 0; i < 100'000; ++i) {
        const double u = random.unit();
        ASSERT_GE(u, 0.0);
        ASSERT_LT(u, 1.0);
        least = std::min(least, u);
        most = std::max(most, u);
    }
    // About 100 of the 100,000 draws should land in each outer thousandth.
    EXPECT_LT(least, 0.001);
    EXPECT_GT(most, 0.999);
}

} // namespace
