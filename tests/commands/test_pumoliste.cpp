/*
 * Checks how the list hands out its command records and where its read cursor stands. Records stay
 * in order of arrival: ausgeben copies out the one under the cursor and steps on, wrapping after
 * the newest, while entnehmen removes the newest wherever the cursor stands. Appending, removing
 * and clearing put the cursor back on the oldest, so a walk begun before such a call starts over
 * after it. Output goes into a record the caller owns, which keeps its contents when the list is
 * empty.
 */
#include "commands/Pumoliste_U.h"
#include "tests/support/RecordTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace {

// The three records differ in code, value and colour, so a record handed out in the wrong place
// cannot pass for the right one.
constexpr tbefehl kA { 1, 100, clRed, true };
constexpr tbefehl kB { 3, 90, clGreen, false };
constexpr tbefehl kC { 6, -45.5, clBlue, true };
// What the caller's record holds before a call that must not touch it.
constexpr tbefehl kUntouched { 77, 1.25, 0x123456, true };

void appendAll(tpumoliste& liste, std::initializer_list<tbefehl> records)
{
    for (const tbefehl& r : records)
        liste.anfuegen(r);
}

TEST(Pumoliste, NewListIsEmptyWithItsDefaults)
{
    const tpumoliste liste;
    EXPECT_FALSE(liste.belegt());
    // An empty list answers yes to both position queries, so neither of them tells whether there
    // is a record to read; belegt does.
    EXPECT_TRUE(liste.startpos());
    EXPECT_TRUE(liste.endpos());
    EXPECT_EQ("*.pmo", liste.dateiname);
    EXPECT_EQ(0x000000u, liste.vg);
    EXPECT_EQ(0xFFFFFFu, liste.hg);
}

TEST(Pumoliste, AusgebenWalksThreeRecordsAndWrapsRound)
{
    tpumoliste liste;
    appendAll(liste, { kA, kB, kC });
    liste.startsetzen();

    struct Step
    {
        tbefehl expected;
        bool startposAfter;
        bool endposAfter;
    };
    // The flags describe the cursor after the call. Handing out kA moves it to kB in the middle,
    // so both are false; handing out kB moves it to kC, the newest; handing out kC wraps it to kA.
    // Steps four and five show that the second round runs like the first.
    constexpr std::array<Step, 5> steps = { {
        { kA, false, false },
        { kB, false, true },
        { kC, true, false },
        { kA, false, false },
        { kB, false, true },
    } };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE("ausgeben number " + std::to_string(i + 1));
        // Refilled on each pass, so that a call which writes nothing fails instead of passing on
        // the record left from the step before.
        tbefehl b = kUntouched;
        liste.ausgeben(b);
        expectSameRecord(steps[i].expected, b);
        EXPECT_EQ(steps[i].startposAfter, liste.startpos());
        EXPECT_EQ(steps[i].endposAfter, liste.endpos());
    }
}

TEST(Pumoliste, AusgebenOnOneRecordAlwaysHandsOutThatRecord)
{
    tpumoliste liste;
    liste.anfuegen(kB);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        tbefehl b = kUntouched;
        liste.ausgeben(b);
        expectSameRecord(kB, b);
        EXPECT_TRUE(liste.startpos());
        EXPECT_TRUE(liste.endpos());
    }
}

TEST(Pumoliste, EmptyListLeavesTheCallersRecord)
{
    tpumoliste liste;
    tbefehl b = kUntouched;
    liste.ausgeben(b);
    expectSameRecord(kUntouched, b);
    liste.entnehmen(b);
    expectSameRecord(kUntouched, b);
    liste.loeschen();
    EXPECT_FALSE(liste.belegt());
    EXPECT_TRUE(liste.startpos());
}

TEST(Pumoliste, EntnehmenPopsTheNewestFirst)
{
    tpumoliste liste;
    appendAll(liste, { kA, kB, kC });
    for (const tbefehl& expected : { kC, kB, kA }) {
        tbefehl b = kUntouched;
        liste.entnehmen(b);
        expectSameRecord(expected, b);
        EXPECT_TRUE(liste.startpos());
    }
    EXPECT_FALSE(liste.belegt());
    EXPECT_EQ(0u, liste.count());
    EXPECT_TRUE(liste.endpos());

    tbefehl b = kUntouched;
    liste.entnehmen(b);
    expectSameRecord(kUntouched, b);
}

TEST(Pumoliste, EntnehmenWithTheCursorInTheMiddleTakesTheNewest)
{
    tpumoliste liste;
    appendAll(liste, { kA, kB, kC });
    tbefehl b {};
    // Moves the cursor to kB, so that the removal below has a position to ignore and to reset.
    liste.ausgeben(b);
    ASSERT_FALSE(liste.startpos());

    liste.entnehmen(b);
    expectSameRecord(kC, b);
    EXPECT_TRUE(liste.startpos());
    // Stops the test on a wrong count, because the two indexed reads below need both records to be
    // there.
    ASSERT_EQ(2u, liste.count());
    expectSameRecord(kA, liste.record(0));
    expectSameRecord(kB, liste.record(1));

    // The walk restarts at the oldest and now ends after B.
    liste.ausgeben(b);
    expectSameRecord(kA, b);
    liste.ausgeben(b);
    expectSameRecord(kB, b);
    EXPECT_TRUE(liste.startpos());
}

TEST(Pumoliste, AnfuegenPutsTheCursorBackOnTheOldest)
{
    tpumoliste liste;
    appendAll(liste, { kA, kB });
    tbefehl b {};
    liste.ausgeben(b);
    ASSERT_FALSE(liste.startpos());

    liste.anfuegen(kC);
    EXPECT_TRUE(liste.startpos());
    liste.ausgeben(b);
    expectSameRecord(kA, b);
}

TEST(Pumoliste, LoeschenThenOneAnfuegenGivesAOneRecordList)
{
    tpumoliste liste;
    appendAll(liste, { kA, kB, kC });
    tbefehl b {};
    liste.ausgeben(b);
    liste.loeschen();
    EXPECT_FALSE(liste.belegt());
    EXPECT_TRUE(liste.startpos());

    liste.anfuegen(kC);
    ASSERT_EQ(1u, liste.count());
    EXPECT_TRUE(liste.startpos());
    EXPECT_TRUE(liste.endpos());
    b = kUntouched;
    liste.ausgeben(b);
    expectSameRecord(kC, b);
    EXPECT_TRUE(liste.startpos());
}

TEST(Pumoliste, RecordsAreCopiedInNotReferenced)
{
    tpumoliste liste;
    tbefehl b = kA;
    liste.anfuegen(b);
    b.wert = 5;
    expectSameRecord(kA, liste.record(0));
}

TEST(Pumoliste, Inversfarbe)
{
    struct Case
    {
        TColor in;
        TColor out;
    };
    // The rule is the complement of the lower three bytes: in 0x12345678, 34 becomes CB, 56
    // becomes A9 and 78 becomes 87. Because of the two exceptions the function does not always
    // undo itself: 0x7F7F7F gives 0x808080, which gives 0x000000.
    constexpr std::array<Case, 10> cases = { {
        { 0x808080, 0x000000 }, // clGray: black, not the near-identical 0x7F7F7F
        { 0x008080, 0xFF0000 }, // clOlive: blue, not 0xFF7F7F
        { 0xFFFFFF, 0x000000 },
        { 0x000000, 0xFFFFFF },
        { 0x0000FF, 0xFFFF00 },
        { 0x00FFFF, 0xFF0000 },
        { 0x7F7F7F, 0x808080 },
        { 0xFF7F7F, 0x008080 },
        { 0x12345678, 0x12CBA987 }, // the top byte passes unchanged
        { 0x01808080, 0x017F7F7F }, // the exceptions hold for a zero top byte only
    } };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.in);
        EXPECT_EQ(c.out, tpumoliste::inversfarbe(c.in));
    }
}

} // namespace
