// The replay engine against a plain replay (tests/support/PlainReplay.h): every record through the
// turtle's own move and a turn computed afresh. Each drawing stays on the picture, so that a wrong
// turn, a wrong start or a stale kept picture shows in the pixels as well as in the turtle's bits.

#include "commands/CommandSet.h"
#include "engine/ListDrawing.h"
#include "commands/Pumoliste_U.h"
#include "engine/Redraw.h"
#include "engine/ReplayEngine.h"
#include "engine/TurnCache.h"
#include "platform/StdGaps.h"
#include "tests/support/PlainReplay.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 200;
constexpr int kHeight = 160;

bool sameBits(const tvektor& a, const tvektor& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

std::size_t drawnPixels(const tpumo& t)
{
    std::size_t drawn = 0;
    const std::size_t n = static_cast<std::size_t>(t.Width()) * t.Height();
    for (std::size_t i = 0; i < n; ++i)
        drawn += t.Bits()[i] != t.Bits()[0] ? 1 : 0;
    return drawn;
}

// The engine's picture and turtle must be the plain replay's, bit for bit.
void expectSame(const tpumoliste& drawn, const tpumo& view, const std::vector<tbefehl>& records,
                const std::string& step)
{
    SCOPED_TRACE(step);
    tpumoliste plain;
    setUpPicture(plain, drawn.Width(), drawn.Height(), drawn.vg, drawn.hg);
    plain.sichtbar = drawn.sichtbar;
    drawPlainly(plain, view, records);
    ASSERT_GT(drawnPixels(plain), 50u) << "the drawing left the picture";
    const std::size_t n = static_cast<std::size_t>(drawn.Width()) * drawn.Height();
    ASSERT_EQ(std::memcmp(drawn.Bits(), plain.Bits(), n * sizeof(std::uint32_t)), 0);
    EXPECT_TRUE(sameBits(drawn.richtung, plain.richtung));
    EXPECT_TRUE(sameBits(drawn.links, plain.links));
    EXPECT_TRUE(sameBits(drawn.oben, plain.oben));
    EXPECT_TRUE(sameBits(drawn.pos, plain.pos));
    EXPECT_EQ(drawn.Canvas().PenPos().x, plain.Canvas().PenPos().x);
    EXPECT_EQ(drawn.Canvas().PenPos().y, plain.Canvas().PenPos().y);
    EXPECT_EQ(drawn.Canvas().Pen.Color, plain.Canvas().Pen.Color);
    EXPECT_EQ(drawn.stift_ab, plain.stift_ab);
}

constexpr std::uint8_t kVw = commandCode("vw");
constexpr std::uint8_t kLi = commandCode("li");
constexpr std::uint8_t kRe = commandCode("re");
constexpr std::uint8_t kKvo = commandCode("kvo");
constexpr std::uint8_t kNre = commandCode("nre");

tbefehl record(std::uint8_t code, double w, TColor colour = clBlack, bool pen = true)
{
    return tbefehl { code, w, colour, pen };
}

// A polygon walked round and round, each corner's angle a little different, now and then rolled
// out of its plane: loops near the origin, with as many distinct angles as corners.
std::vector<tbefehl> polygonWalk(std::size_t corners, double angle, double step)
{
    static constexpr TColor kColours[] = { clRed, clBlue, clGreen, clBlack, clPurple };
    std::vector<tbefehl> records;
    // Pen up for every fourth record: the records before and at any multiple of 4, where
    // checkpoints lie, leave the pen in different states.
    const auto add = [&records](std::uint8_t code, double w, TColor colour) {
        records.push_back(record(code, w, colour, records.size() % 4 != 3));
    };
    for (std::size_t i = 0; i < corners; ++i) {
        add(kVw, 22, kColours[i % 5]);
        add(kLi, angle + static_cast<double>(i) * step, kColours[(i + 2) % 5]);
        if (i % 4 == 1)
            add(i % 8 == 1 ? kNre : kKvo, 23 + static_cast<double>(i) * step, clNavy);
    }
    return records;
}

void fill(tpumoliste& liste, const std::vector<tbefehl>& records)
{
    liste.loeschen();
    for (const tbefehl& b : records)
        liste.anfuegen(b);
}

class ReplayEngineTest : public testing::Test
{
protected:
    ReplayEngineTest()
    {
        setUpPicture(liste, kWidth, kHeight, clBlack, clWhite);
        view.xrotieren(20);
        view.yrotieren(-30);
    }

    // Checkpoints every 16 commands, at most 3; every picture worth keeping.
    static ReplayEngine::Settings keepingMuch()
    {
        ReplayEngine::Settings settings;
        settings.keeping.firstSpacing = 16;
        settings.keeping.mostCheckpoints = 3;
        settings.keeping.pixelsPerCommand = 0;
        return settings;
    }

    std::vector<tbefehl> records() const
    {
        std::vector<tbefehl> all;
        for (std::size_t i = 0; i < liste.count(); ++i)
            all.push_back(liste.record(i));
        return all;
    }

    tpumo view;
    tpumoliste liste;
};

// The second replay by the same engine meets other angles at the same turn positions: the tape
// of the first must not hand them its cosines.
TEST_F(ReplayEngineTest, TapeEntryIsServedOnlyForItsOwnAngle)
{
    ReplayEngine engine;
    const std::vector<tbefehl> first = polygonWalk(150, 90, 0.25);
    const std::vector<tbefehl> second = polygonWalk(150, 91.5, 0.25);
    for (const auto* drawing : { &first, &second, &first }) {
        fill(liste, *drawing);
        liste.clearscreen();
        liste.aufkurs(view);
        liste.bildzeichnen(engine);
        liste.darstellen();
        expectSame(liste, view, *drawing, drawing == &first ? "first" : "second");
    }
}

// Two angles whose bits fall into the same cache slot, taking turns: each gets its own value.
TEST_F(ReplayEngineTest, CacheSlotSharedByTwoAnglesGivesEachItsOwn)
{
    double a = 0;
    double b = 0;
    for (int i = 0; i < 100000 && b == 0; ++i) {
        const double candidate = 60 + i * 0.001;
        if (i == 0)
            a = candidate;
        else if (TurnCache::slotOf(zoz::bit_cast<std::uint64_t>(candidate))
                 == TurnCache::slotOf(zoz::bit_cast<std::uint64_t>(a)))
            b = candidate;
    }
    ASSERT_NE(b, 0) << "no angle shares a slot with " << a;
    std::vector<tbefehl> drawing;
    for (int i = 0; i < 12; ++i) {
        drawing.push_back(record(kVw, 30, clBlue));
        drawing.push_back(record(kLi, i % 2 == 0 ? a : b));
        drawing.push_back(record(kRe, i % 3 == 0 ? b : a));
        drawing.push_back(record(kLi, a));
    }
    fill(liste, drawing);
    for (const bool taped : { false, true }) {
        ReplayEngine::Settings settings;
        settings.tapeTurns = taped;
        ReplayEngine engine(settings);
        for (int pass = 0; pass < 2; ++pass) {
            liste.clearscreen();
            liste.aufkurs(view);
            liste.bildzeichnen(engine);
            liste.darstellen();
            expectSame(liste, view, drawing,
                       std::string(taped ? "taped" : "untaped") + " pass " + std::to_string(pass));
        }
    }
}

// Undo one command at a time down past every checkpoint: each redraw starts from a kept
// picture, and some end right on one, so its position, pen position, pen colour and pen state
// are all that the picture's turtle has.
TEST_F(ReplayEngineTest, CheckpointRestoresPositionAndPen)
{
    ListDrawing drawing(view, liste, keepingMuch());
    fill(liste, polygonWalk(60, 71, 0.5));
    drawing.redraw(0, 0, 0);
    expectSame(liste, view, records(), "all");
    while (liste.count() > 20) {
        tbefehl b {};
        liste.entnehmen(b);
        drawing.redraw(0, 0, 0);
        expectSame(liste, view, records(), std::to_string(liste.count()) + " left");
        if (HasFailure())
            return;
    }
}

// Commands taken back past kept checkpoints and others appended in their place, with and
// without a redraw in between: nothing kept from the old commands may show.
TEST_F(ReplayEngineTest, UndoPastACheckpointThenAppendDrawsTheNewCommands)
{
    for (const bool redrawBetween : { false, true }) {
        ListDrawing drawing(view, liste, keepingMuch());
        fill(liste, polygonWalk(60, 71, 0.5));
        drawing.redraw(0, 0, 0);
        // The first redraw after an edit lays the checkpoints.
        tbefehl taken {};
        liste.entnehmen(taken);
        drawing.redraw(0, 0, 0);
        for (int i = 0; i < 45; ++i) {
            tbefehl b {};
            liste.entnehmen(b);
        }
        if (redrawBetween)
            drawing.redraw(0, 0, 0);
        for (const tbefehl& b : polygonWalk(30, 113, 0.75))
            liste.anfuegen(b);
        drawing.redraw(0, 0, 0);
        expectSame(liste, view, records(), redrawBetween ? "redrawn between" : "not redrawn");
    }
}

// A view turned between two redraws of an unchanged list, by the redraw itself or by anybody
// else: the kept picture of the old view must not be shown.
TEST_F(ReplayEngineTest, ViewChangeBetweenKeptRedrawsRedrawsUnderTheNewView)
{
    ListDrawing drawing(view, liste, keepingMuch());
    fill(liste, polygonWalk(60, 71, 0.5));
    drawing.redraw(0, 0, 0);
    drawing.redraw(0, 25, 0);
    expectSame(liste, view, records(), "turned by the redraw");
    view.zrotieren(40);
    drawing.redraw(0, 0, 0);
    expectSame(liste, view, records(), "turned outside");
    liste.anfuegen(record(kVw, 30, clRed));
    drawing.redraw(0, 0, 0);
    expectSame(liste, view, records(), "appended after the turn");
}

// Playback draws the first k commands; stepping back and forth gives the plain replay of just
// those, and the whole drawing after it.
TEST_F(ReplayEngineTest, RedrawOfTheFirstCommandsDrawsJustThose)
{
    ListDrawing drawing(view, liste, keepingMuch());
    const std::vector<tbefehl> all = polygonWalk(40, 71, 0.5);
    fill(liste, all);
    for (const std::size_t k : { 80u, 33u, 34u, 17u, 64u, 10u, 79u }) {
        drawing.redraw(0, 0, 0, {}, k);
        expectSame(liste, view, std::vector<tbefehl>(all.begin(), all.begin() + k),
                   "first " + std::to_string(k));
    }
    drawing.redraw(0, 0, 0);
    expectSame(liste, view, all, "all again");
}

} // namespace

namespace {

// The window's drawing from the report: 65,540 commands in a 2550 x 1990 picture (20 MB).
std::vector<tbefehl> reportedDrawing()
{
    std::vector<tbefehl> all;
    for (std::size_t i = 0; all.size() < 65540; ++i) {
        all.push_back(tbefehl { kVw, 300, clBlue, true });
        all.push_back(tbefehl { kLi, 144 + static_cast<double>(i % 7) * 1e-3, clBlue, true });
    }
    return all;
}

// Kept pictures stay within the budget whatever the picture's size and the edits; after the
// picture shrinks only buffers of the new size are held, after the list is cleared none.
// Every picture is still the plain replay's.
TEST(KeptPictureMemory, StaysWithinTheBudgetAndIsFreedWhenNothingIsLeftToKeep)
{
    constexpr std::size_t kBudget = std::size_t { 64 } << 20;
    tpumo view;
    tpumoliste liste;
    setUpPicture(liste, 2550, 1990, clBlack, clWhite);
    // Keeping pays for any drawing here, so that the budget is what limits it.
    ReplayEngine::Settings settings;
    settings.keeping.pixelsPerCommand = 0;
    ListDrawing drawing(view, liste, settings);
    const std::vector<tbefehl> all = reportedDrawing();
    fill(liste, all);
    drawing.redraw(0, 0, 0);
    for (int step = 0; step < 3; ++step) {
        for (int i = 0; i < 9000; ++i) {
            tbefehl b {};
            liste.entnehmen(b);
        }
        drawing.redraw(0, 0, 0);
        EXPECT_LE(drawing.keptBytes(), kBudget) << "after undo " << step;
        EXPECT_GT(drawing.keptBytes(), 0u) << "after undo " << step;
    }
    const std::vector<tbefehl> left(all.begin(), all.begin() + static_cast<long>(liste.count()));
    expectSame(liste, view, left, "after undo");

    liste.SetSize(400, 300);
    drawing.redraw(0, 0, 0);
    // The latest, the one before it and at most 16 checkpoints, all of the new size.
    EXPECT_LE(drawing.keptBytes(), std::size_t { 18 } * 400 * 300 * 4) << "after shrinking";
    expectSame(liste, view, left, "after shrinking");

    liste.loeschen();
    drawing.redraw(0, 0, 0);
    EXPECT_EQ(drawing.keptBytes(), 0u) << "after clearing";
}

// Where copying the picture costs more than replaying the drawing, nothing is kept and every
// redraw replays in full: the reported drawing in the window's settings.
TEST(KeptPictureMemory, KeepsNothingWhereCopyingCostsMoreThanReplaying)
{
    tpumo view;
    tpumoliste liste;
    setUpPicture(liste, 2550, 1990, clBlack, clWhite);
    ListDrawing drawing(view, liste);
    std::vector<tbefehl> all = reportedDrawing();
    fill(liste, all);
    drawing.redraw(0, 0, 0);
    all.push_back(tbefehl { kVw, 30, clRed, true });
    liste.anfuegen(all.back());
    drawing.redraw(0, 0, 0);
    EXPECT_EQ(drawing.keptBytes(), 0u);
    expectSame(liste, view, all, "appended");
}

} // namespace
