/*
 * Replays turtle records and checks what they leave behind: pixels, position, pen and colours.
 * Most tests size, colour and clear a list turtle with prepare(), append records of code, value,
 * colour and pen state, call bildzeichnen() and then inspect the canvas and the turtle. Two of
 * them compare against a second turtle instead, one driven by direct calls and one fed from a list
 * while ReplayEngine gets the same records in pieces. The remaining tests pin down that an empty
 * list alters nothing and that a replay keeps the records.
 */
#include "commands/MoveObserver.h"
#include "commands/Pumoliste_U.h"
#include "engine/ReplayEngine.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <utility>
#include <vector>

namespace {

// Wide enough for the longest drawing: the origin is at column 100, and the columns looked at run
// from 100 - 21 = 79 to 100 + 91 = 191.
constexpr int kWidth = 200;
constexpr int kHeight = 100;
// The origin shows at the picture's centre; every case below moves along +x on this row.
constexpr int kOriginX = kWidth / 2;
constexpr int kRow = kHeight / 2;

// A list turtle ready for a replay, as the redraw leaves it: sized, coloured, cleared.
void prepare(tpumoliste& liste)
{
    // The order matters: the size comes first so that clearing covers the whole picture, hg is set
    // before farben() takes it as the brush colour, and clearing comes last so that untouched
    // pixels are yellow, as the cases expect.
    liste.SetSize(kWidth, kHeight);
    liste.hg = clYellow;
    liste.farben(clBlack, liste.hg, clBlack);
    liste.clearscreen();
}

// Scans the picture row by row for a pixel of exactly this colour and stops at the first hit. The
// tests use it to show that a colour was not drawn anywhere.
bool pictureHolds(const tpumoliste& liste, TColor colour)
{
    for (int y = 0; y < liste.Height(); ++y) {
        for (int x = 0; x < liste.Width(); ++x) {
            if (liste.Canvas().Pixel(x, y) == colour)
                return true;
        }
    }
    return false;
}

// An expected colour at one place on the origin's row. dx may be negative: -20 is column 80.
struct Pixel
{
    int dx; // column relative to the origin, on the origin's row
    TColor colour;
};

// Records and the state after their replay. endPen and endStift follow the newest record even if
// it draws nothing, so a case can end with a green pen and no green pixel.
struct ReplayCase
{
    const char* name;
    std::vector<tbefehl> records;
    std::vector<Pixel> pixels;
    double endX;
    TColor endPen;
    bool endStift;
};

// Lines include both end points: vw 30 colours 0 to 30 and leaves 31 yellow. Where two lines meet,
// the later one wins, so column 30 is blue after red and blue moves, but stays red when the move
// that follows has its pen up.
TEST(Bildzeichnen, ReplaysEachRecordWithItsOwnPenColourAndState)
{
    const std::vector<ReplayCase> cases = {
        { "vw 30 pen down, vw 30 pen up, vw 30 pen down",
          { { 1, 30, clRed, true }, { 1, 30, clGreen, false }, { 1, 30, clBlue, true } },
          { { 0, clRed },
            { 15, clRed },
            { 30, clRed },
            { 31, clYellow },
            { 45, clYellow },
            { 59, clYellow },
            { 60, clBlue },
            { 75, clBlue },
            { 90, clBlue },
            { 91, clYellow } },
          90,
          clBlue,
          true },
        { "code 0 with pen up in the middle",
          { { 1, 30, clRed, true }, { 0, 50, clGreen, false }, { 1, 30, clBlue, true } },
          { { 0, clRed },
            { 29, clRed },
            { 30, clBlue },
            { 45, clBlue },
            { 60, clBlue },
            { 61, clYellow } },
          60,
          clBlue,
          true },
        { "code 0 with pen up as the newest record",
          { { 1, 30, clRed, true }, { 0, 50, clGreen, false } },
          { { 0, clRed }, { 30, clRed }, { 31, clYellow } },
          30,
          clGreen,
          false },
        { "a turn with pen up as the newest record",
          { { 1, 30, clRed, true }, { 3, 0, clGreen, false } },
          { { 0, clRed }, { 30, clRed }, { 31, clYellow } },
          30,
          clGreen,
          false },
        { "codes 9 and 200 move nothing",
          { { 1, 30, clRed, true }, { 9, 50, clGreen, true }, { 200, -50, clGreen, true } },
          { { 0, clRed }, { 30, clRed }, { 31, clYellow } },
          30,
          clGreen,
          true },
        { "rw draws backwards",
          { { 2, 20, clRed, true } },
          { { -20, clRed }, { -10, clRed }, { 0, clRed }, { 1, clYellow }, { -21, clYellow } },
          -20,
          clRed,
          true },
    };
    for (const ReplayCase& c : cases) {
        SCOPED_TRACE(c.name);
        tpumoliste liste;
        prepare(liste);
        for (const tbefehl& r : c.records)
            liste.anfuegen(r);

        liste.bildzeichnen();

        for (const Pixel& p : c.pixels) {
            SCOPED_TRACE("column " + std::to_string(kOriginX + p.dx));
            EXPECT_EQ(p.colour, liste.Canvas().Pixel(kOriginX + p.dx, kRow));
        }
        // Green is kept for records that must not draw: moves with the pen up, turns and codes
        // without an operation. One green pixel anywhere is therefore an error.
        EXPECT_FALSE(pictureHolds(liste, clGreen)) << "a record that draws nothing drew";
        double x = 0, y = 0, z = 0;
        liste.gibpos(x, y, z);
        EXPECT_EQ(c.endX, x);
        EXPECT_EQ(0, y);
        EXPECT_EQ(c.endPen, liste.Canvas().Pen.Color);
        EXPECT_EQ(c.endStift, liste.stift_ab);
        EXPECT_EQ(clYellow, liste.Canvas().Brush.Color);
        // prepare() passed black for the glyph, so this shows that the replay derives the colour
        // from the background hg.
        EXPECT_EQ(tpumoliste::inversfarbe(clYellow), liste.symbolfarbe);
        EXPECT_TRUE(liste.startpos());
    }
}

TEST(Bildzeichnen, EachCodeRunsItsOwnOperation)
{
    using Operation = void (tpumo::*)(double);
    // The expected meaning of the codes, written as member pointers so that one loop can call the
    // operation directly on a plain turtle.
    constexpr std::array<std::pair<std::uint8_t, Operation>, 8> codes = { {
        { 1, &tpumo::vw },
        { 2, &tpumo::rw },
        { 3, &tpumo::re },
        { 4, &tpumo::li },
        { 5, &tpumo::kvo },
        { 6, &tpumo::khi },
        { 7, &tpumo::nre },
        { 8, &tpumo::nli },
    } };
    for (const auto& [code, operation] : codes) {
        SCOPED_TRACE("code " + std::to_string(code));
        tpumoliste liste;
        prepare(liste);
        // A turn first, then moves along two axes, so each operation leaves a distinct trace.
        liste.anfuegen({ code, 30, clRed, true });
        // A turn by itself leaves the position at the origin. This move and the dive after it
        // carry the turned axes into the position too.
        liste.anfuegen({ 1, 20, clRed, true });
        liste.anfuegen({ 5, 90, clRed, true });
        liste.anfuegen({ 1, 10, clRed, true });
        liste.bildzeichnen();

        // The reference turtle has no list and no picture; it makes the same four calls in the
        // same order as the records.
        tpumo expected;
        (expected.*operation)(30);
        expected.vw(20);
        expected.kvo(90);
        expected.vw(10);
        for (const auto& [got, want] : { std::pair { liste.pos, expected.pos },
                                         std::pair { liste.richtung, expected.richtung },
                                         std::pair { liste.links, expected.links },
                                         std::pair { liste.oben, expected.oben } }) {
            // Exact comparison is intended: the same operations in the same order give the same
            // doubles, so a replay that merged or reordered steps could fail here.
            EXPECT_EQ(want.x, got.x);
            EXPECT_EQ(want.y, got.y);
            EXPECT_EQ(want.z, got.z);
        }
    }
}

TEST(Bildzeichnen, EmptyListChangesNothing)
{
    tpumoliste liste;
    liste.SetSize(kWidth, kHeight);
    liste.farben(clRed, clWhite, clGreen);
    liste.clearscreen();
    liste.sh();
    // Set after farben(), so hg differs from the white brush. A replay that applied its colours in
    // spite of the empty list would turn the brush yellow and change the glyph colour.
    liste.hg = clYellow;

    liste.bildzeichnen();

    EXPECT_EQ(clRed, liste.Canvas().Pen.Color);
    EXPECT_EQ(clWhite, liste.Canvas().Brush.Color);
    EXPECT_EQ(clGreen, liste.symbolfarbe);
    EXPECT_FALSE(liste.stift_ab);
    EXPECT_FALSE(pictureHolds(liste, clRed));
}

TEST(Bildzeichnen, LeavesTheListAsItWas)
{
    tpumoliste liste;
    prepare(liste);
    liste.anfuegen({ 1, 10, clRed, true });
    liste.anfuegen({ 3, 90, clBlue, false });
    liste.bildzeichnen();
    ASSERT_EQ(2u, liste.count());
    tbefehl b {};
    // Reading after the replay starts with the oldest record, vw 10, and not with the turn
    // appended last.
    liste.ausgeben(b);
    EXPECT_EQ(1, b.befehl);
    EXPECT_EQ(10, b.wert);
}

// Records handed over in uneven pieces, without a list to keep them, draw what the same records
// draw from a list, and leave the turtle where the list's replay leaves it.
TEST(Bildzeichnen, StreamedPiecesDrawWhatTheListDraws)
{
    // Twelve records with moves, turns and codes that do nothing, pen up and pen down mixed, so
    // that colour, pen and heading have to carry over from one piece to the next.
    const std::vector<tbefehl> records = {
        { 1, 30, clRed, true },    { 4, 30, clRed, true },    { 0, 5, clBlue, true },
        { 1, 25, clBlue, false },  { 5, 45, clGreen, true },  { 2, -20, clGreen, true },
        { 7, 60, clNavy, true },   { 200, 1, clRed, false },  { 3, 15, clNavy, true },
        { 6, 10, clMaroon, true }, { 8, 33, clMaroon, true }, { 1, 40, clPurple, false },
    };
    tpumoliste kept;
    prepare(kept);
    for (const tbefehl& b : records)
        kept.anfuegen(b);
    kept.bildzeichnen();

    // Counts the moves reported to it. It is handed to the second piece alone, so moves in the
    // other two must not reach it.
    struct Counter : MoveObserver
    {
        int moves = 0;
        void moved(const TurtleMove&) override { ++moves; }
    } counter;
    tpumoliste streamed;
    prepare(streamed);
    ReplayEngine engine;
    // Taken once before the first piece and passed to all three, so they share the same colours.
    const ReplayColours colours = streamed.replayColours();
    // The pieces are record 0, records 1 to 4 and records 5 to 11. They must follow on without gap
    // or overlap, because the turtle goes on from where the piece before left it.
    engine.replay(streamed, colours, records.data(), 1);
    engine.replay(streamed, colours, records.data() + 1, 4, &counter);
    engine.replay(streamed, colours, records.data() + 5, records.size() - 5);

    // The engine draws from the caller's array, and the turtle's own list stays empty.
    EXPECT_FALSE(streamed.belegt());
    // Records 1 to 4 are a turn, a code 0, vw 25 and a turn. The vw counts although its pen is up.
    EXPECT_EQ(1, counter.moves); // the one move among records 1 to 4
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            ASSERT_EQ(kept.Canvas().Pixel(x, y), streamed.Canvas().Pixel(x, y)) << x << "," << y;
    for (const auto member : { &tpumo::pos, &tpumo::richtung, &tpumo::links, &tpumo::oben }) {
        EXPECT_EQ((kept.*member).x, (streamed.*member).x);
        EXPECT_EQ((kept.*member).y, (streamed.*member).y);
        EXPECT_EQ((kept.*member).z, (streamed.*member).z);
    }
    // The newest record is a purple move with the pen up: it draws nothing, yet its colour and pen
    // state remain.
    EXPECT_EQ(clPurple, streamed.Canvas().Pen.Color);
    EXPECT_FALSE(streamed.stift_ab);
}

} // namespace
