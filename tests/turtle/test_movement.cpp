/*
 * Checks how the turtle's moves, turns and glyph change its position, its three axes and the
 * pixels on its canvas. Most tests clear a turtle with prepareTurtle, give it a few commands, then
 * compare vectors within a small tolerance and pixels exactly. Position starts at the origin,
 * which is drawn at the picture's centre, (189, 218) at the default size, and positive y goes up
 * the screen. Tests that look at vectors alone skip the preparation.
 */
#include "TurtleTestSupport.h"

#include <chrono>
#include <functional>
#include <limits>

namespace {

TEST(Movement, ForwardDrawsOneLine)
{
    tpumo t;
    prepareTurtle(t);
    t.vw(100);
    expectVector(t.pos, { 100, 0, 0 });
    EXPECT_TRUE(straightRunHas(t, { 189, 218 }, { 289, 218 }, clBlack));
    // Both end pixels are inked: 289 - 189 + 1 = 101.
    EXPECT_EQ(inkedPixels(t).size(), 101u);
    EXPECT_EQ(t.Canvas().PenPos().x, 289);
}

TEST(Movement, SquareCorner)
{
    tpumo t;
    prepareTurtle(t);
    t.vw(100);
    t.li(90);
    t.vw(100);
    expectVector(t.pos, { 100, 100, 0 });
    EXPECT_TRUE(straightRunHas(t, { 289, 218 }, { 289, 118 }, clBlack));
    // Two runs of 101 pixels share the corner at (289, 218), so 101 + 101 - 1 = 201.
    EXPECT_EQ(inkedPixels(t).size(), 201u);
}

TEST(Movement, PitchDownThenForwardGoesIntoNegativeZ)
{
    tpumo t;
    prepareTurtle(t);
    t.kvo(90);
    t.vw(100);
    expectVector(t.pos, { 0, 0, -100 });
    // Depth is drawn as a slant: 100 units into negative z move the pen 35 pixels right and 35 up,
    // from (189, 218) to (224, 183).
    EXPECT_EQ(t.Canvas().PenPos().x, 224);
    EXPECT_EQ(t.Canvas().PenPos().y, 183);
    EXPECT_EQ(t.Canvas().Pixel(189, 218), clBlack);
    EXPECT_EQ(t.Canvas().Pixel(224, 183), clBlack);
    EXPECT_EQ(t.Canvas().Pixel(206, 201), clBlack); // the diagonal's middle
}

TEST(Movement, PenUpMovesWithoutDrawing)
{
    tpumo t;
    prepareTurtle(t);
    t.sh();
    t.vw(50);
    t.sa();
    t.vw(50);
    EXPECT_TRUE(straightRunHas(t, { 239, 218 }, { 289, 218 }, clBlack));
    // The second move starts at x = 189 + 50 = 239, so the pixel just before it must stay white.
    EXPECT_EQ(t.Canvas().Pixel(238, 218), clWhite);
    EXPECT_EQ(t.Canvas().Pixel(189, 218), clWhite);
}

TEST(Movement, BackwardDrawsToTheLeft)
{
    tpumo t;
    prepareTurtle(t);
    t.rw(100);
    expectVector(t.pos, { -100, 0, 0 });
    EXPECT_TRUE(straightRunHas(t, { 189, 218 }, { 89, 218 }, clBlack));
}

TEST(Movement, TurnsAndTheirInversesGiveBackTheAxes)
{
    using Turn = void (tpumo::*)(double);
    struct Case
    {
        const char* name;
        Turn turn, inverse;
    } const cases[] = {
        { "li/re", &tpumo::li, &tpumo::re },
        { "kvo/khi", &tpumo::kvo, &tpumo::khi },
        { "nre/nli", &tpumo::nre, &tpumo::nli },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tpumo t;
        // Tilts the axes away from the coordinate directions first, so that a turn about the wrong
        // axis cannot hide behind zeros.
        t.kvo(17);
        t.nre(23);
        const tpumo start = t;
        (t.*c.turn)(37.5);
        (t.*c.inverse)(37.5);
        expectVector(t.richtung, start.richtung);
        expectVector(t.links, start.links);
        expectVector(t.oben, start.oben);
        (t.*c.turn)(360);
        expectVector(t.richtung, start.richtung);
        expectVector(t.oben, start.oben);
    }
}

struct AxesCase
{
    const char* name;
    std::function<void(tpumo&)> action;
    tvektor richtung, links, oben;
};

// Fixes the sense of each turn. From the starting position zrotieren gives the same axes as re,
// xrotieren the same as nre and yrotieren the same as kvo. With the turtle at the origin a
// rotation cannot shift it, so the position must stay zero and nothing may be drawn.
TEST(Movement, TurnsAndRotationsByNinetyDegrees)
{
    const AxesCase cases[] = {
        { "li 90", [](tpumo& t) { t.li(90); }, { 0, 1, 0 }, { -1, 0, 0 }, { 0, 0, 1 } },
        { "re 90", [](tpumo& t) { t.re(90); }, { 0, -1, 0 }, { 1, 0, 0 }, { 0, 0, 1 } },
        { "kvo 90", [](tpumo& t) { t.kvo(90); }, { 0, 0, -1 }, { 0, 1, 0 }, { 1, 0, 0 } },
        { "khi 90", [](tpumo& t) { t.khi(90); }, { 0, 0, 1 }, { 0, 1, 0 }, { -1, 0, 0 } },
        { "nre 90", [](tpumo& t) { t.nre(90); }, { 1, 0, 0 }, { 0, 0, 1 }, { 0, -1, 0 } },
        { "nli 90", [](tpumo& t) { t.nli(90); }, { 1, 0, 0 }, { 0, 0, -1 }, { 0, 1, 0 } },
        { "zrotieren 90",
          [](tpumo& t) { t.zrotieren(90); },
          { 0, -1, 0 },
          { 1, 0, 0 },
          { 0, 0, 1 } },
        { "xrotieren 90",
          [](tpumo& t) { t.xrotieren(90); },
          { 1, 0, 0 },
          { 0, 0, 1 },
          { 0, -1, 0 } },
        { "yrotieren 90",
          [](tpumo& t) { t.yrotieren(90); },
          { 0, 0, -1 },
          { 0, 1, 0 },
          { 1, 0, 0 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tpumo t;
        prepareTurtle(t, 40, 40);
        c.action(t);
        expectVector(t.richtung, c.richtung);
        expectVector(t.links, c.links);
        expectVector(t.oben, c.oben);
        expectVector(t.pos, { 0, 0, 0 });
        EXPECT_EQ(t.Canvas().PenPos().x, 20);
        EXPECT_EQ(t.Canvas().PenPos().y, 20);
        EXPECT_TRUE(inkedPixels(t).empty());
    }
}

TEST(Movement, RotationsTurnThePositionAboutTheOrigin)
{
    tpumo t;
    t.vw(10);
    // Unlike the turns, these rotations carry the position along: (10, 0, 0) becomes (0, -10, 0),
    // then (0, 0, -10), then (-10, 0, 0).
    t.zrotieren(90);
    expectVector(t.pos, { 0, -10, 0 });
    t.xrotieren(90);
    expectVector(t.pos, { 0, 0, -10 });
    t.yrotieren(90);
    expectVector(t.pos, { -10, 0, 0 });
}

TEST(Movement, RotationUsesTheExactFormulas)
{
    // x' = c x + s y and y' = c y - s x for zdrehen, bit for bit.
    tvektor v { 0.3, -1.7, 2.9 };
    tpumo::zdrehen(v, 33);
    // Multiplies before dividing. Another order could round differently, and the comparisons below
    // allow no tolerance.
    const double r = 33 * std::numbers::pi / 180;
    EXPECT_EQ(v.x, std::cos(r) * 0.3 + std::sin(r) * -1.7);
    // Uses the old x of 0.3, so zdrehen must not feed its already changed x into y.
    EXPECT_EQ(v.y, std::cos(r) * -1.7 - std::sin(r) * 0.3);
    EXPECT_EQ(v.z, 2.9);
}

TEST(Movement, RepeatedTurnsGiveTheSameBitsAsFreshOnes)
{
    // The sine/cosine cache must not change a single bit, whatever angles come and go.
    const double angles[] = { 10, 10, 45, -0.0, 0.0, 120, 10, 1e-300, 10, 45 };
    tpumo a;
    for (double w : angles) {
        a.li(w);
        a.kvo(w);
        // Takes over the current axes but has made no turn yet, whereas a has just turned twice by
        // w. The same nre on both must then agree exactly.
        tpumo fresh;
        fresh.richtung = a.richtung;
        fresh.links = a.links;
        fresh.oben = a.oben;
        a.nre(w);
        fresh.nre(w);
        EXPECT_EQ(a.links.x, fresh.links.x);
        EXPECT_EQ(a.links.y, fresh.links.y);
        EXPECT_EQ(a.oben.z, fresh.oben.z);
    }
}

TEST(Glyph, DrawsTriangleAndRestoresPenAndState)
{
    tpumo t;
    prepareTurtle(t);
    t.farben(clGreen, clWhite, clRed);
    t.sh();
    t.darstellen();

    // The corners are (189, 228), (189, 208) and (206, 218), a base of 20 and a height of 17. The
    // glyph appears although the pen is up, and neither the pen state nor its colour may change.
    EXPECT_TRUE(straightRunHas(t, { 189, 218 }, { 189, 228 }, clRed));
    EXPECT_TRUE(straightRunHas(t, { 189, 208 }, { 189, 228 }, clRed));
    EXPECT_EQ(t.Canvas().Pixel(206, 218), clRed); // apex
    EXPECT_EQ(t.Canvas().Pixel(198, 223), clRed); // middle of the right side
    EXPECT_EQ(t.Canvas().Pixel(198, 213), clRed); // middle of the left side
    EXPECT_EQ(t.Canvas().Pixel(195, 218), clWhite); // inside stays empty
    EXPECT_EQ(t.Canvas().Pen.Color, clGreen);
    EXPECT_FALSE(t.stift_ab);
    expectVector(t.pos, { 0, 0, 0 });
    expectVector(t.richtung, { 1, 0, 0 });
    expectVector(t.links, { 0, 1, 0 });
}

TEST(Glyph, HiddenGlyphDrawsNothing)
{
    tpumo t;
    prepareTurtle(t);
    t.verstecken();
    t.darstellen();
    EXPECT_TRUE(inkedPixels(t).empty());
    // The pen must not even be moved when the glyph is hidden.
    EXPECT_EQ(t.Canvas().PenPos().x, 189);
}

TEST(FarAway, HugeAndNonFiniteMovesAreSafe)
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        const char* name;
        double distance, angle;
    } const cases[] = {
        { "1e308", 1e308, 45 },      { "-1e308", -1e308, -45 }, { "infinity", inf, 30 },
        { "NaN distance", nan, 30 }, { "NaN angle", 100, nan }, { "infinite angle", 100, inf },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tpumo t;
        prepareTurtle(t, 100, 80);
        // Turning before moving brings the angle into the position, so a NaN or infinite angle
        // spoils the coordinates even with a distance of 100.
        t.li(c.angle);
        t.vw(c.distance);
        t.kvo(c.angle);
        t.vw(c.distance);
        t.darstellen();
        // No pixel is expected here: the calls have to return and leave the picture size as it
        // was.
        EXPECT_EQ(t.Width(), 100);
        EXPECT_EQ(t.Height(), 80);
    }
}

TEST(FarAway, LineThroughThePictureFromFarOutside)
{
    // Both ends are clamped far outside; the visible part still runs through the centre row.
    tpumo t;
    prepareTurtle(t, 100, 80);
    t.sh();
    // Runs from -3e9 to 3e9, both beyond the range of a 32-bit int.
    t.vw(-3e9);
    t.sa();
    t.vw(6e9);
    EXPECT_TRUE(straightRunHas(t, { 0, 40 }, { 99, 40 }, clBlack));
    // One full row of the 100 pixel wide picture, at y = 80 / 2 = 40, and no stray ink elsewhere.
    EXPECT_EQ(inkedPixels(t).size(), 100u);
}

} // namespace
