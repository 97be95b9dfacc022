/*
 * Checks how tpumo projects a point in space onto a pixel column and row. Two tables of
 * hand-computed results run through bildx and bildy, one at plain scale and one with a ViewZoom;
 * further tests cover the 45 degree constants, clamping and the angle conversion. The projection
 * depends on the picture size, the zoom and the point, so a test sets the first two on a fresh
 * turtle and then asks for pixels, without having to draw anything.
 */
#include "TurtleTestSupport.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <numbers>
#include <vector>

namespace {

struct ProjectionCase
{
    const char* name;
    int width, height;
    tvektor point;
    int column, row;
};

// Rows count downwards, so y is subtracted: row = H div 2 - y + z * sin45 / 2. For z = 100 the
// depth term is 35.36, which gives column 189 - 35.36 = 153.64, so 154, and row 218 + 35.36 =
// 253.36, so 253. In the 5 x 5 pictures the centre is 2 and the sums fall on halves: 2.5 goes to
// the even 2 and 3.5 to the even 4.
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

struct ZoomedCase
{
    const char* name;
    int width, height;
    // Written as scale, shiftX, shiftY; the shifts are in pixels, and a negative shiftY moves the
    // picture up.
    ViewZoom zoom;
    tvektor point;
    int column, row;
};

// Hand-computed: column = W div 2 + shiftX + scale * (x - z * cos45 / 2), row likewise.
constexpr ZoomedCase kZoomedCases[] = {
    { "scale 2 and a shift", 378, 436, { 2, 10, -20 }, { 100, 0, 0 }, 399, 198 },
    { "scale 2 upwards", 378, 436, { 2, 0, 0 }, { 0, 100, 0 }, 189, 18 },
    // 0.5 * 100 * 0.70711 / 2 = 17.68
    { "half scale z", 378, 436, { 0.5, 0, 0 }, { 0, 0, 100 }, 171, 236 },
    { "scale 3 rounds the half to even", 5, 5, { 3, 0, 0 }, { 0.5, 0, 0 }, 4, 2 },
    { "fractional shift rounds with the point", 5, 5, { 1, 0.5, 0.25 }, { 1, 0, 0 }, 4, 2 },
    { "scale 1 and no shift is the plain projection",
      378,
      436,
      { 1, 0, 0 },
      { 0, 0, 100 },
      154,
      253 },
};

// The shift is not scaled: 189 + 10 + 2 * 100 = 399. It is added before rounding: 2 + 0.5 + 1 =
// 3.5 gives column 4, while a shift rounded on its own would become 0 and give 3.
TEST(Projection, ZoomedCases)
{
    for (const auto& c : kZoomedCases) {
        SCOPED_TRACE(c.name);
        tpumo t;
        t.SetSize(c.width, c.height);
        t.zoom = c.zoom;
        EXPECT_EQ(t.bildx(c.point), c.column);
        EXPECT_EQ(t.bildy(c.point), c.row);
    }
}

TEST(Projection, GlyphKeepsItsSizeAtAnyScale)
{
    // Powers of two scale exactly, so the glyph at the origin covers the same pixels.
    const auto glyphPixels = [](double scale) {
        tpumo t;
        t.SetSize(60, 60);
        t.farben(clBlack, clWhite, clBlack);
        t.clearscreen();
        t.zoom.scale = scale;
        t.darstellen();
        // Copied, because the turtle that owns the pixels ends with the lambda.
        std::vector<std::uint32_t> pixels(t.Bits(), t.Bits() + 60 * 60);
        return pixels;
    };
    const auto plain = glyphPixels(1);
    // Without this check, three blank pictures would compare equal and the test would pass with no
    // glyph drawn.
    ASSERT_NE(std::count(plain.begin(), plain.end(), plain.front()), 60 * 60) << "no glyph";
    EXPECT_EQ(glyphPixels(4), plain);
    EXPECT_EQ(glyphPixels(0.25), plain);
}

// The centre must not be remembered from an earlier size: x = 10 gives 189 + 10 = 199 at first and
// 250 + 10 = 260 after the resize.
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
    // cos(pi/4) is one unit in the last place larger than sin(pi/4). With z = 5 the column's
    // x - cos * 2.5 and the row's y - sin * 2.5 are exactly 0.5 and -0.5, so both round to the
    // even 0; with the two constants swapped both come out a last-place unit beyond the half
    // and round to 1. On a 0 x 0 picture the centre adds nothing that would hide the unit.
    const double c = std::cos(std::numbers::pi / 4);
    const double s = std::sin(std::numbers::pi / 4);
    ASSERT_GT(c, s);
    EXPECT_EQ(turtle_detail::kCos45, c);
    EXPECT_EQ(turtle_detail::kSin45, s);
    const double x = 0x1.22463000f8560p+1; // 2.267766952966369
    const double y = 0x1.448c6001f0abfp+0; // 1.2677669529663687
    // These four lines prove the premise for the cosine and sine of the maths library in use, so
    // that a differing last bit stops the test here and is not taken for a projection error.
    ASSERT_EQ(x - c * 2.5, 0.5);
    ASSERT_EQ(y - s * 2.5, -0.5);
    ASSERT_GT(x - s * 2.5, 0.5);
    ASSERT_LT(y - c * 2.5, -0.5);

    tpumo t;
    t.SetSize(0, 0);
    const tvektor v { x, y, 5.0 };
    EXPECT_EQ(t.bildx(v), 0);
    EXPECT_EQ(t.bildy(v), 0);
}

TEST(Projection, FarAndNonFiniteCoordinatesAreClamped)
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    // Converting a double outside the range of int is undefined in C++, so the value must be
    // clamped before the conversion. The row negates y, hence 1e308 gives -limit there; NaN has no
    // usable sign and ends at -limit in both directions.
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
    // Compared exactly, unlike the two lines above, which allow a few last-place units: this pins
    // multiplying by pi before dividing by 180.
    EXPECT_EQ(tpumo::rad(90), (90 * std::numbers::pi) / 180);
}

} // namespace
