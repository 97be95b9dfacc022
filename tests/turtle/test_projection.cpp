#include "TurtleTestSupport.h"

#include <limits>
#include <numbers>

namespace {

struct ProjectionCase
{
    const char* name;
    int width, height;
    tvektor point;
    int column, row;
};

constexpr ProjectionCase kProjectionCases[] = {
    { "origin", 378, 436, { 0, 0, 0 }, 189, 218 },
    { "x to the right", 378, 436, { 100, 0, 0 }, 289, 218 },
    { "y upwards", 378, 436, { 0, 100, 0 }, 189, 118 },
    { "z towards the lower left", 378, 436, { 0, 0, 100 }, 154, 253 },
    { "negative z towards the upper right", 378, 436, { 0, 0, -100 }, 224, 183 },
    { "half to even: 0.5 gives 2", 5, 5, { 0.5, 0, 0 }, 2, 2 },
    { "half to even: 1.5 gives 4", 5, 5, { 1.5, 0, 0 }, 4, 2 },
    { "half to even: -0.5 gives 2", 5, 5, { -0.5, 0, 0 }, 2, 2 },
    { "row: 0.5 up stays on 2", 5, 5, { 0, 0.5, 0 }, 2, 2 },
    { "row: 1.5 up gives 0", 5, 5, { 0, 1.5, 0 }, 2, 0 },
    { "odd size halves downwards", 377, 5, { 0, 0, 0 }, 188, 2 },
    { "empty picture", 0, 0, { 0, 0, 0 }, 0, 0 },
};

TEST(Projection, CabinetProjectionCases)
{
    for (const auto& c : kProjectionCases) {
        SCOPED_TRACE(c.name);
        tpumo t;
        t.SetSize(c.width, c.height);
        EXPECT_EQ(t.bildx(c.point), c.column);
        EXPECT_EQ(t.bildy(c.point), c.row);
    }
}

TEST(Projection, FollowsPictureSizeAtEveryCall)
{
    tpumo t;
    t.SetSize(378, 436);
    const tvektor p { 10, 10, 0 };
    EXPECT_EQ(t.bildx(p), 199);
    t.SetSize(500, 600);
    EXPECT_EQ(t.bildx(p), 260);
    EXPECT_EQ(t.bildy(p), 290);
}

TEST(Projection, ColumnUsesCosineAndRowUsesSine)
{
    // cos(pi/4) and sin(pi/4) differ in their last bit; a z chosen so that the product lands on
    // a half shows which of the two each coordinate uses.
    tpumo t;
    t.SetSize(0, 0);
    const double c = std::cos(std::numbers::pi / 4);
    const double s = std::sin(std::numbers::pi / 4);
    ASSERT_NE(c, s);
    const tvektor v { 0.3, 0.7, 5.0 };
    EXPECT_EQ(t.bildx(v), static_cast<int>(std::nearbyint(0.3 - c * (5.0 / 2))));
    EXPECT_EQ(t.bildy(v), static_cast<int>(std::nearbyint(0 - (0.7 - s * (5.0 / 2)))));
}

TEST(Projection, FarAndNonFiniteCoordinatesAreClamped)
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr int limit = 1 << 30;
    struct Case
    {
        const char* name;
        tvektor v;
        int column, row;
    } const cases[] = {
        { "1e308", { 1e308, 1e308, 0 }, limit, -limit },
        { "-1e308", { -1e308, -1e308, 0 }, -limit, limit },
        { "infinity", { inf, -inf, 0 }, limit, limit },
        { "NaN maps to the lower limit", { nan, nan, 0 }, -limit, -limit },
        { "NaN in z", { 0, 0, nan }, -limit, -limit },
    };
    tpumo t;
    t.SetSize(378, 436);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(t.bildx(c.v), c.column);
        EXPECT_EQ(t.bildy(c.v), c.row);
    }
}

TEST(Projection, AngleConversion)
{
    EXPECT_DOUBLE_EQ(tpumo::rad(180), std::numbers::pi);
    EXPECT_DOUBLE_EQ(tpumo::deg(std::numbers::pi / 2), 90);
    EXPECT_EQ(tpumo::rad(90), (90 * std::numbers::pi) / 180);
}

} // namespace
