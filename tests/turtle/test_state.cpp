/*
 * Checks the turtle's state: its axes, position and pen flag on one side, and the canvas with its
 * colours, pixels and drawing position on the other. The two sides can drift apart, because some
 * calls move only the turtle, some only the canvas and some both, and the tests pin which does
 * what. Most tests prepare a picture, change the state, make one call and then compare both sides.
 * Where a pixel position is expected, it is the projection of the turtle's position.
 */
#include "TurtleTestSupport.h"

namespace {

TEST(TurtleState, NewTurtle)
{
    // Neither SetSize nor prepareTurtle is called, so these are the bare defaults; the picture
    // stays 0 x 0 until it is given a size.
    const tpumo t;
    EXPECT_EQ(t.groesse, 20);
    EXPECT_EQ(t.symbolfarbe, clBlack);
    expectVector(t.richtung, { 1, 0, 0 });
    expectVector(t.links, { 0, 1, 0 });
    expectVector(t.oben, { 0, 0, 1 });
    expectVector(t.pos, { 0, 0, 0 });
    EXPECT_TRUE(t.stift_ab);
    EXPECT_TRUE(t.sichtbar);
    EXPECT_EQ(t.Width(), 0);
    EXPECT_EQ(t.Height(), 0);
    EXPECT_EQ(t.Canvas().Pen.Color, clBlack);
    EXPECT_EQ(t.Canvas().Brush.Color, clWhite);
    EXPECT_EQ(t.Canvas().Brush.Style, bsSolid);
    EXPECT_EQ(t.Canvas().CopyMode, SRCCOPY);
}

// A turtle that has moved, turned and drawn, with a pen colour and a clear brush style.
void disturb(tpumo& t)
{
    t.farben(clRed, clYellow, clBlue);
    t.vw(30);
    t.kvo(30);
    t.li(45);
    t.vw(20);
    // Set last, so that the calls under test meet a clear brush style; the fill has to work in
    // spite of it.
    t.Canvas().Brush.Style = bsClear;
}

// The whole picture must turn yellow although the brush style is bsClear, and that style must
// still be set afterwards. The drawing position returns to the centre, 60 div 2 = 30 and 40 div 2
// = 20, while the colours stay.
TEST(TurtleState, ClearscreenResetsTurtleAndFillsWithBrush)
{
    tpumo t;
    prepareTurtle(t, 60, 40);
    disturb(t);
    t.clearscreen();

    expectVector(t.richtung, { 1, 0, 0 });
    expectVector(t.links, { 0, 1, 0 });
    expectVector(t.oben, { 0, 0, 1 });
    expectVector(t.pos, { 0, 0, 0 });
    EXPECT_EQ(t.Canvas().PenPos().x, 30);
    EXPECT_EQ(t.Canvas().PenPos().y, 20);
    EXPECT_EQ(t.Canvas().Pen.Color, clRed);
    EXPECT_EQ(t.Canvas().Brush.Style, bsClear);
    for (int y = 0; y < t.Height(); ++y) {
        for (int x = 0; x < t.Width(); ++x) {
            ASSERT_EQ(t.Canvas().Pixel(x, y), clYellow) << x << "," << y;
        }
    }
}

TEST(TurtleState, ClearKeepsAxesAndPosition)
{
    tpumo t;
    prepareTurtle(t, 60, 40);
    disturb(t);
    // Taken before the call, since comparing the turtle with itself afterwards would prove
    // nothing.
    const tvektor richtung = t.richtung;
    const tvektor pos = t.pos;
    t.clear();

    expectVector(t.richtung, richtung);
    expectVector(t.pos, pos);
    EXPECT_EQ(t.Canvas().PenPos().x, t.bildx(pos));
    EXPECT_EQ(t.Canvas().PenPos().y, t.bildy(pos));
    EXPECT_TRUE(inkedPixels(t).size() == static_cast<size_t>(60 * 40)); // all yellow
    EXPECT_EQ(t.Canvas().Pixel(0, 0), clYellow);
}

TEST(TurtleState, ClearscreenOnEmptyPicture)
{
    tpumo view;
    view.vw(10);
    view.li(30);
    view.clearscreen();
    expectVector(view.pos, { 0, 0, 0 });
    expectVector(view.richtung, { 1, 0, 0 });
    EXPECT_EQ(view.Canvas().PenPos().x, 0);
    EXPECT_EQ(view.Canvas().PenPos().y, 0);
}

// Both calls place the turtle without drawing, even with the pen down, and both take the drawing
// position along: 189 + 10 = 199 and 218 - 20 = 198 for aufpos, 189 - 10 = 179 for aufxyz. They
// differ in the heading, which the turn by 90 degrees makes visible.
TEST(TurtleState, AufposKeepsAxesAufxyzResetsThem)
{
    tpumo t;
    prepareTurtle(t);
    t.li(90);
    t.aufpos(10, 20, 0);
    expectVector(t.richtung, { 0, 1, 0 });
    expectVector(t.pos, { 10, 20, 0 });
    EXPECT_EQ(t.Canvas().PenPos().x, 199);
    EXPECT_EQ(t.Canvas().PenPos().y, 198);
    EXPECT_TRUE(inkedPixels(t).empty());

    t.aufxyz(-10, 0, 0);
    expectVector(t.richtung, { 1, 0, 0 });
    expectVector(t.links, { 0, 1, 0 });
    expectVector(t.pos, { -10, 0, 0 });
    EXPECT_EQ(t.Canvas().PenPos().x, 179);

    double x = 0, y = 0, z = 0;
    t.gibpos(x, y, z);
    EXPECT_EQ(x, -10);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(z, 0);
}

TEST(TurtleState, AufkursAndGibkursCopyOnlyTheFourVectors)
{
    tpumo source;
    source.kvo(30);
    source.vw(50);
    source.groesse = 7;
    source.symbolfarbe = clLime;
    source.sh();

    tpumo target;
    prepareTurtle(target);
    // Puts the drawing position away from any projected turtle position, so that a hidden move by
    // aufkurs would show.
    target.Canvas().MoveTo(5, 6);
    target.aufkurs(source);
    expectVector(target.richtung, source.richtung);
    expectVector(target.links, source.links);
    expectVector(target.oben, source.oben);
    expectVector(target.pos, source.pos);
    EXPECT_EQ(target.groesse, 20);
    EXPECT_EQ(target.symbolfarbe, clRed);
    EXPECT_TRUE(target.stift_ab);
    EXPECT_EQ(target.Canvas().PenPos().x, 5);
    EXPECT_EQ(target.Canvas().PenPos().y, 6);

    // The next pen-down move draws from the old drawing position.
    target.vw(0);
    EXPECT_EQ(target.Canvas().Pixel(5, 6), clBlack);

    tpumo other;
    target.li(10);
    target.gibkurs(other);
    expectVector(other.richtung, target.richtung);
    expectVector(other.pos, target.pos);
    EXPECT_EQ(other.groesse, 20);
}

TEST(TurtleState, FarbenChangesNoPixel)
{
    tpumo t;
    prepareTurtle(t, 20, 20);
    t.farben(clRed, clBlue, clLime);
    EXPECT_TRUE(inkedPixels(t).empty());
    EXPECT_EQ(t.Canvas().Pen.Color, clRed);
    EXPECT_EQ(t.Canvas().Brush.Color, clBlue);
    EXPECT_EQ(t.symbolfarbe, clLime);
}

// Unlike aufkurs, this also takes over the picture size and colours, fills the picture with the
// new background and moves the drawing position: the source stands at y = 5 in a 50 x 30 picture,
// so (25, 15 - 5). The glyph size stays the turtle's own.
TEST(TurtleState, OrientierenTakesSizeColoursAndCourse)
{
    tpumo source;
    prepareTurtle(source, 50, 30);
    source.farben(clRed, clAqua, clNavy);
    source.li(90);
    source.vw(5);
    source.groesse = 3;

    tpumo t;
    t.orientieren(source);
    EXPECT_EQ(t.Width(), 50);
    EXPECT_EQ(t.Height(), 30);
    EXPECT_EQ(t.Canvas().Pen.Color, clRed);
    EXPECT_EQ(t.Canvas().Brush.Color, clAqua);
    EXPECT_EQ(t.symbolfarbe, clNavy);
    EXPECT_EQ(t.groesse, 20);
    expectVector(t.richtung, source.richtung);
    expectVector(t.pos, source.pos);
    EXPECT_EQ(t.Canvas().Pixel(10, 10), clAqua);
    EXPECT_EQ(t.Canvas().PenPos().x, 25);
    EXPECT_EQ(t.Canvas().PenPos().y, 10);
}

// Black is all zero bits and white all ones, so AND keeps a black pixel from either picture and
// leaves white only where both are white. Each line is 10 long from the centre (20, 20), ending at
// (30, 20) and (20, 10).
TEST(TurtleState, CopyAndsPicturesAndEndsInSrcCopy)
{
    tpumo a;
    prepareTurtle(a, 40, 40);
    a.vw(10); // horizontal line right of the centre
    tpumo b;
    prepareTurtle(b, 40, 40);
    b.li(90);
    b.vw(10); // vertical line above the centre

    b.Canvas().CopyMode = SRCAND;
    a.Canvas().CopyMode = SRCAND;
    a.copy(b);
    EXPECT_EQ(a.Canvas().CopyMode, SRCCOPY);
    EXPECT_EQ(a.Canvas().Pixel(30, 20), clBlack);
    EXPECT_EQ(a.Canvas().Pixel(20, 10), clBlack);
    EXPECT_EQ(a.Canvas().Pixel(5, 5), clWhite);
}

TEST(TurtleState, CopytranspLeavesOutTheSourceBackground)
{
    tpumo target;
    prepareTurtle(target, 30, 30);
    target.farben(clBlack, clLime, clBlack);
    // farben alone changes no pixel, so the background has to be painted before it can be
    // compared; the same holds for the source below.
    target.clear();

    tpumo source;
    prepareTurtle(source, 30, 30);
    source.farben(clRed, clYellow, clBlack);
    source.clearscreen();
    source.vw(10);

    target.Canvas().Brush.Style = bsClear;
    target.copytransp(source);
    EXPECT_EQ(target.Canvas().Pixel(20, 15), clRed);
    EXPECT_EQ(target.Canvas().Pixel(3, 3), clLime);
}

// The line goes up from the centre to row 218 - 50 = 168 and leaves the drawing position there,
// while the turtle stays at the origin with its pen up.
TEST(TurtleState, LinieDrawsWithThePenUpAndKeepsTheTurtle)
{
    tpumo t;
    prepareTurtle(t);
    t.sh();
    t.linie(0, 0, 0, 0, 50, 0);
    EXPECT_TRUE(straightRunHas(t, { 189, 218 }, { 189, 168 }, clBlack));
    expectVector(t.pos, { 0, 0, 0 });
    EXPECT_FALSE(t.stift_ab);
    EXPECT_EQ(t.Canvas().PenPos().y, 168);
}

} // namespace
