// The one redraw that the window and pmo-render share, and what it tells its observers.

#include "engine/Redraw.h"

#include "platform/LineObserver.h"
#include "tests/support/MoveRecorder.h"
#include "tests/support/RecordTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

class LineCounter : public LineObserver
{
public:
    int lines = 0;
    void lineDrawn(TPoint, TPoint, TColor) override { ++lines; }
};

void expectNear(const tvektor& actual, const tvektor& expected)
{
    constexpr double eps = 1e-9;
    EXPECT_NEAR(actual.x, expected.x, eps);
    EXPECT_NEAR(actual.y, expected.y, eps);
    EXPECT_NEAR(actual.z, expected.z, eps);
}

struct ExpectedMove
{
    tvektor from;
    tvektor to;
    TColor colour;
    bool penDown;
};

struct MoveCase
{
    const char* name;
    double viewX, viewY, viewZ;
    std::vector<tbefehl> records;
    std::vector<ExpectedMove> moves;
};

// Positions worked out by hand: the turtle starts at the origin looking along +x with its left
// along +y; re 90 turns the heading to -y, kvo 90 then points the nose along -z.
const std::vector<MoveCase> kMoveCases = {
    { "a square corner and a dive",
      0,
      0,
      0,
      { { 1, 100, clRed, true },
        { 3, 90, clRed, true },
        { 1, 100, clBlue, true },
        { 5, 90, clBlue, true },
        { 1, 100, clGreen, false } },
      { { { 0, 0, 0 }, { 100, 0, 0 }, clRed, true },
        { { 100, 0, 0 }, { 100, -100, 0 }, clBlue, true },
        { { 100, -100, 0 }, { 100, -100, -100 }, clGreen, false } } },
    { "backward, unknown codes and turns are no moves",
      0,
      0,
      0,
      { { 2, 30, clNavy, true },
        { 0, 5, clRed, true },
        { 200, 5, clRed, true },
        { 4, 90, clRed, false },
        { 7, 45, clRed, true },
        { 1, 10, clTeal, false } },
      { { { 0, 0, 0 }, { -30, 0, 0 }, clNavy, true },
        { { -30, 0, 0 }, { -30, 10, 0 }, clTeal, false } } },
    // zrotieren(90) turns x towards -y: the heading +x becomes -y, the left +y becomes +x.
    { "the view turns the positions",
      0,
      0,
      90,
      { { 1, 100, clRed, true }, { 4, 90, clRed, true }, { 1, 50, clRed, true } },
      { { { 0, 0, 0 }, { 0, -100, 0 }, clRed, true },
        { { 0, -100, 0 }, { 50, -100, 0 }, clRed, true } } },
    // The view turns about x first, then z: the heading +x stays under x and goes to -y
    // under z; the left +y goes to +z under x and stays there under z.
    { "turns about x, then about z",
      90,
      0,
      90,
      { { 1, 100, clRed, true }, { 4, 90, clRed, true }, { 1, 50, clRed, true } },
      { { { 0, 0, 0 }, { 0, -100, 0 }, clRed, true },
        { { 0, -100, 0 }, { 0, -100, 50 }, clRed, true } } },
    // About y first, then z: the heading +x goes to -z under y and stays; the left +y stays
    // under y and goes to +x under z.
    { "turns about y, then about z",
      0,
      90,
      90,
      { { 1, 100, clRed, true }, { 4, 90, clRed, true }, { 1, 50, clRed, true } },
      { { { 0, 0, 0 }, { 0, 0, -100 }, clRed, true },
        { { 0, 0, -100 }, { 50, 0, -100 }, clRed, true } } },
    // xrotieren(90) turns y towards z: the left +y becomes +z.
    { "a view about x lifts the left into depth",
      90,
      0,
      0,
      { { 4, 90, clRed, true }, { 1, 20, clRed, true } },
      { { { 0, 0, 0 }, { 0, 0, 20 }, clRed, true } } },
};

TEST(Redraw, TellsTheMoveObserverEveryMoveInTheTurnedFrame)
{
    for (const MoveCase& c : kMoveCases) {
        SCOPED_TRACE(c.name);
        tpumoliste liste;
        setUpPicture(liste, kPictureWidth, kPictureHeight, clBlack, clWhite);
        appendAll(liste, c.records);
        tpumo view;
        MoveRecorder recorder;
        redraw(view, liste, c.viewX, c.viewY, c.viewZ, RedrawObservers { nullptr, &recorder });
        ASSERT_EQ(recorder.moves.size(), c.moves.size());
        for (std::size_t i = 0; i < c.moves.size(); ++i) {
            SCOPED_TRACE("move " + std::to_string(i));
            expectNear(recorder.moves[i].from, c.moves[i].from);
            expectNear(recorder.moves[i].to, c.moves[i].to);
            EXPECT_EQ(recorder.moves[i].colour, c.moves[i].colour);
            EXPECT_EQ(recorder.moves[i].penDown, c.moves[i].penDown);
        }
    }
}

TEST(Redraw, PassesNonFinitePositionsOn)
{
    tpumoliste liste;
    setUpPicture(liste, 50, 50, clBlack, clWhite);
    appendAll(
        liste,
        { { 1, std::numeric_limits<double>::infinity(), clRed, true }, { 1, 1, clRed, true } });
    tpumo view;
    MoveRecorder recorder;
    redraw(view, liste, 0, 0, 0, RedrawObservers { nullptr, &recorder });
    ASSERT_EQ(recorder.moves.size(), 2u);
    EXPECT_EQ(recorder.moves[0].to.x, std::numeric_limits<double>::infinity());
    EXPECT_EQ(recorder.moves[1].from.x, std::numeric_limits<double>::infinity());
}

// Observing must not change what is drawn: the same list redrawn without observers, on a
// second list, gives the same pixels and leaves the turtle in the same place.
TEST(Redraw, ObservedRedrawDrawsThePlainPicture)
{
    const std::vector<tbefehl> records = {
        { 1, 120, clRed, true }, { 4, 144, clRed, true },  { 1, 120, clBlue, true },
        { 5, 30, clRed, false }, { 2, 40, clLime, false }, { 7, 20, clNavy, true },
        { 1, 80, clNavy, true }, { 0, 3, clGray, false },
    };
    tpumoliste observed;
    tpumoliste plain;
    for (tpumoliste* liste : { &observed, &plain }) {
        setUpPicture(*liste, kPictureWidth, kPictureHeight, clBlack, clSilver);
        appendAll(*liste, records);
    }
    tpumo view1;
    tpumo view2;
    MoveRecorder moves;
    LineCounter lines;
    redraw(view1, observed, 20, -30, 40, RedrawObservers { &lines, &moves });
    redraw(view2, plain, 20, -30, 40);

    ASSERT_EQ(observed.Width(), plain.Width());
    ASSERT_EQ(observed.Height(), plain.Height());
    EXPECT_EQ(0,
              std::memcmp(observed.Bits(), plain.Bits(),
                          static_cast<std::size_t>(plain.BytesPerLine()) * plain.Height()));
    EXPECT_EQ(0, std::memcmp(&observed.pos, &plain.pos, sizeof plain.pos));
    EXPECT_EQ(observed.stift_ab, plain.stift_ab);
    EXPECT_EQ(observed.Canvas().Pen.Color, plain.Canvas().Pen.Color);
    EXPECT_EQ(moves.moves.size(), 4u); // the four vw and rw
    EXPECT_EQ(lines.lines, 3 + 4); // three pen-down moves and the glyph
}

TEST(Redraw, LineObserverHearsTheDrawingAndTheGlyphOnlyDuringTheRedraw)
{
    tpumoliste liste;
    setUpPicture(liste, kPictureWidth, kPictureHeight, clBlack, clWhite);
    appendAll(liste, { { 1, 10, clRed, true }, { 1, 10, clRed, false }, { 2, 5, clRed, true } });
    tpumo view;
    LineCounter counter;
    redraw(view, liste, 0, 0, 0, RedrawObservers { &counter, nullptr });
    EXPECT_EQ(counter.lines, 2 + 4);

    liste.verstecken();
    redraw(view, liste, 0, 0, 0, RedrawObservers { &counter, nullptr });
    EXPECT_EQ(counter.lines, 6 + 2);

    // Once the redraw is over the canvas reports to nobody.
    liste.vw(10);
    EXPECT_EQ(counter.lines, 8);
}

TEST(Redraw, TheViewAccumulatesInTheViewTurtle)
{
    tpumo view;
    tpumoliste liste;
    setUpPicture(liste, kPictureWidth, kPictureHeight, clBlack, clWhite);
    redraw(view, liste, 0, 0, 30);
    redraw(view, liste, 0, 0, 60);
    // Two turns about z of 30 and 60 degrees: the heading +x has gone to -y.
    expectNear(view.richtung, { 0, -1, 0 });
    expectNear(liste.richtung, { 0, -1, 0 });
}

TEST(Redraw, SetUpGivesTheWindowsPictureAndTheGlyphColourOfTheBackground)
{
    tpumoliste liste;
    setUpPicture(liste, kPictureWidth, kPictureHeight, clRed, clGray);
    EXPECT_EQ(liste.Width(), 378);
    EXPECT_EQ(liste.Height(), 436);
    EXPECT_EQ(liste.groesse, 10.0);
    EXPECT_EQ(liste.vg, clRed);
    EXPECT_EQ(liste.hg, clGray);
    EXPECT_EQ(liste.Canvas().Pen.Color, clRed);
    EXPECT_EQ(liste.Canvas().Brush.Color, clGray);
    EXPECT_EQ(liste.symbolfarbe, clBlack); // gray's complement would be 0x7F7F7F

    setColours(liste, clBlue, clOlive);
    EXPECT_EQ(liste.vg, clBlue);
    EXPECT_EQ(liste.hg, clOlive);
    EXPECT_EQ(liste.Canvas().Pen.Color, clBlue);
    EXPECT_EQ(liste.Canvas().Brush.Color, clOlive);
    EXPECT_EQ(liste.symbolfarbe, clBlue); // olive's complement would be 0xFF7F7F
}

} // namespace
