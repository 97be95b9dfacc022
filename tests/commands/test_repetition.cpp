// Repeating the newest records of the list: what the two typed counts are read as, the limits,
// and the appended records against a plain model of the repetition.

#include "commands/Pumoliste_U.h"
#include "commands/RecordBudget.h"
#include "commands/Repetition.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// More room than any test needs, and below what a 32-bit size_t holds, so that the room and
// not the size_t is the limit the messages name on every target.
constexpr std::uint64_t kPlenty = std::uint64_t { 1 } << 30;

// Every field differs from record to record, so a record copied from the wrong place shows.
tbefehl numbered(std::size_t i)
{
    // The value alone sets two records apart, and halves are exact in a double, so == can compare
    // them. Codes run from 1 to 8 and start over, and the pen is up for i = 0, 3, 6 and so on:
    // numbered(0) is { 1, 0.5, 0x010203, false }, numbered(1) is { 2, 1.5, 0x020406, true }.
    return { static_cast<std::uint8_t>(1 + i % 8), 0.5 + static_cast<double>(i),
             static_cast<TColor>(0x010203u * (i + 1)), i % 3 != 0 };
}

bool same(const tbefehl& a, const tbefehl& b)
{
    // Field by field, so that padding between the fields does not count. The value is compared
    // exactly, since a copied record must keep it to the last bit.
    return a.befehl == b.befehl && a.wert == b.wert && a.farbe == b.farbe && a.stift == b.stift;
}

// The repetition as a pupil would type it: the pattern's records, one after the other, again
// and again.
std::vector<tbefehl> modelOf(std::vector<tbefehl> list, std::size_t anzahl, std::size_t mal)
{
    // The pattern is copied out first, because push_back may move the vector's storage and leave
    // iterators into it dangling. anzahl must not exceed the length of the list, or the range
    // would start before begin().
    const std::vector<tbefehl> pattern(list.end() - static_cast<std::ptrdiff_t>(anzahl),
                                       list.end());
    // mal counts the additional copies: records A B C with anzahl 2 and mal 2 become A B C B C B
    // C.
    for (std::size_t time = 0; time < mal; ++time)
        for (const tbefehl& b : pattern)
            list.push_back(b);
    return list;
}

void expectList(const tpumoliste& liste, const std::vector<tbefehl>& expected)
{
    // A wrong length returns here, before the loop could ask for a record the list does not have.
    // ASSERT leaves just this helper; the calling test carries on.
    ASSERT_EQ(liste.count(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        ASSERT_TRUE(same(liste.record(i), expected[i])) << "record " << i;
}

// One pair of typed counts, the list they meet and the outcome. An accepted count is at least 1,
// which leaves 0 free as the mark of a refusal.
struct ReadCase
{
    const char* name;
    const char* anzahl;
    const char* mal;
    std::size_t listLength;
    // How many records may still be added, not how long the list may become: room 100 takes 4 * 25
    // records on top of the 8 present, but not 4 * 26 = 104.
    std::uint64_t room;
    std::size_t expectedAnzahl; // 0: refused
    std::size_t expectedMal;
    const char* problem;
};

// Leading zeros do not mean octal: "010" is ten. Whole numbers out of range, even beyond 64 bits,
// get the message that names the limit, while text that is no whole number gets a message of its
// own.
const ReadCase kReadCases[] = {
    { "plain", "2", "3", 8, kPlenty, 2, 3, "" },
    { "blanks and plus", " +2 ", "\t3", 8, kPlenty, 2, 3, "" },
    { "whole list", "8", "1", 8, kPlenty, 8, 1, "" },
    { "leading zeros", "002", "010", 8, kPlenty, 2, 10, "" },
    { "exactly the room", "4", "25", 8, 100, 4, 25, "" },
    { "count empty", "", "3", 8, kPlenty, 0, 0,
      "Die Anzahl der Befehle muss eine ganze Zahl sein!" },
    { "count a fraction", "2,5", "3", 8, kPlenty, 0, 0,
      "Die Anzahl der Befehle muss eine ganze Zahl sein!" },
    { "count with a point", "2.0", "3", 8, kPlenty, 0, 0,
      "Die Anzahl der Befehle muss eine ganze Zahl sein!" },
    { "count a word", "zwei", "3", 8, kPlenty, 0, 0,
      "Die Anzahl der Befehle muss eine ganze Zahl sein!" },
    { "count a lone sign", "-", "3", 8, kPlenty, 0, 0,
      "Die Anzahl der Befehle muss eine ganze Zahl sein!" },
    { "count with an exponent", "1e1", "3", 8, kPlenty, 0, 0,
      "Die Anzahl der Befehle muss eine ganze Zahl sein!" },
    { "count zero", "0", "3", 8, kPlenty, 0, 0,
      "Die Anzahl der Befehle muss zwischen 1 und 8 liegen!" },
    { "count negative", "-2", "3", 8, kPlenty, 0, 0,
      "Die Anzahl der Befehle muss zwischen 1 und 8 liegen!" },
    { "count beyond the list", "9", "3", 8, kPlenty, 0, 0,
      "Die Anzahl der Befehle muss zwischen 1 und 8 liegen!" },
    { "count beyond 64 bits", "99999999999999999999999", "3", 8, kPlenty, 0, 0,
      "Die Anzahl der Befehle muss zwischen 1 und 8 liegen!" },
    { "one-record list", "2", "3", 1, kPlenty, 0, 0, "Die Anzahl der Befehle muss 1 sein!" },
    { "empty list", "1", "3", 0, kPlenty, 0, 0,
      "Die Liste ist leer: es gibt keine Befehle zum Wiederholen!" },
    { "times a word", "2", "oft", 8, kPlenty, 0, 0,
      "Die Anzahl der Wiederholungen muss eine ganze Zahl sein!" },
    { "times a fraction", "2", "1.5", 8, kPlenty, 0, 0,
      "Die Anzahl der Wiederholungen muss eine ganze Zahl sein!" },
    { "times zero", "2", "0", 8, kPlenty, 0, 0,
      "Die Anzahl der Wiederholungen muss mindestens 1 sein!" },
    { "times negative", "2", "-4", 8, kPlenty, 0, 0,
      "Die Anzahl der Wiederholungen muss mindestens 1 sein!" },
    { "one more than the room", "4", "26", 8, 100, 0, 0, "Zu viele Befehle: höchstens 100" },
    { "no room at all", "1", "1", 8, 0, 0, 0, "Zu viele Befehle: höchstens 0" },
    // 3 * 6148914691236517206 wraps round to 2 in 64 bits.
    { "a product that wraps", "3", "6148914691236517206", 8, kPlenty, 0, 0,
      "Zu viele Befehle: höchstens 1073741824" },
    { "times beyond 64 bits", "1", "99999999999999999999999", 8, kPlenty, 0, 0,
      "Zu viele Befehle: höchstens 1073741824" },
};

TEST(Repetition, TypedCountsAreReadOrRefusedWithTheirMessage)
{
    for (const ReadCase& c : kReadCases) {
        SCOPED_TRACE(c.name);
        const RepetitionRequest request = readRepetition(c.anzahl, c.mal, c.listLength, c.room);
        EXPECT_EQ(request.problem, c.problem);
        // The field the message speaks of.
        const std::string problem = c.problem;
        // Derived from the expected text, so the table needs no column for it. The prefix has to
        // reach as far as "Befehle", because the messages about the repetitions also begin with
        // "Die Anzahl der". "Zu viele Befehle" matches neither prefix and so belongs to mal.
        const RepetitionField wrong = problem.empty() ? RepetitionField::none
            : problem.starts_with("Die Anzahl der Befehle") || problem.starts_with("Die Liste")
            ? RepetitionField::anzahl
            : RepetitionField::mal;
        EXPECT_EQ(request.wrong, wrong);
        if (c.expectedAnzahl == 0) {
            EXPECT_FALSE(request.repetition);
            continue;
        }
        // ASSERT, because the lines below dereference the result, which holds no value after a
        // refusal.
        ASSERT_TRUE(request.repetition);
        EXPECT_EQ(request.repetition->anzahl, c.expectedAnzahl);
        EXPECT_EQ(request.repetition->mal, c.expectedMal);
        // One factor is widened before multiplying, so the expected product is formed in 64 bits
        // even where size_t has 32.
        EXPECT_EQ(request.repetition->added(), std::uint64_t { c.expectedAnzahl } * c.expectedMal);
    }
}

TEST(Repetition, TheRoomIsNeverMoreThanALengthCanCount)
{
    // With largest - 10 records present, a size_t can count just 10 more, far fewer than kPlenty
    // allows. The smaller limit decides and is the one named: 11 are refused, 10 pass.
    const std::size_t largest = std::numeric_limits<std::size_t>::max();
    EXPECT_EQ(repetitionProblem(1, 11, largest - 10, kPlenty), "Zu viele Befehle: höchstens 10");
    EXPECT_EQ(repetitionProblem(1, 10, largest - 10, kPlenty), "");
}

TEST(Repetition, AListTakesNoMoreThanItsBudgetOf256MiB)
{
    // 256 MiB of 24-byte records.
    constexpr std::uint64_t kMost = 11184810;
    // 268435456 bytes / 24 = 11184810.67, rounded down to whole records. A list of that length has
    // no room left.
    EXPECT_EQ(recordsListCanTake(kMost), 0u);
    // A length past the budget must give 0 too; an unsigned subtraction without a check would wrap
    // round to a huge room.
    EXPECT_EQ(recordsListCanTake(kMost + 1000), 0u);
    // Upper bounds, not exact values: a smaller answer passes as well.
    EXPECT_LE(recordsListCanTake(kMost - 5), 5u);
    EXPECT_LE(recordsListCanTake(0), kMost);
}

// A list of listLength numbered records and the repetition applied to it. anzahl must stay within
// listLength, since modelOf() relies on that.
struct AppendCase
{
    const char* name;
    std::size_t listLength;
    std::size_t anzahl;
    std::size_t mal;
};

// Block borders of the list lie at every 4096 records, the heap blocks end at 16 of them.
const AppendCase kAppendCases[] = {
    { "square: two records three times more", 2, 2, 3 },
    { "one record many times", 5, 1, 9000 },
    { "the newest three of a list ending at a block border", 4096, 3, 5 },
    { "a pattern that spans a block border", 4100, 10, 7 },
    { "a pattern longer than a block", 5000, 4500, 3 },
    { "the whole list once, into the region blocks", 40000, 40000, 1 },
    { "a pattern whose repetitions cross many borders", 4093, 4093, 20 },
};

TEST(Repetition, AppendsThePatternAsAModelOfTypingItWould)
{
    for (const AppendCase& c : kAppendCases) {
        SCOPED_TRACE(c.name);
        tpumoliste liste;
        std::vector<tbefehl> model;
        for (std::size_t i = 0; i < c.listLength; ++i) {
            liste.anfuegen(numbered(i));
            model.push_back(numbered(i));
        }
        // The cases put the copying across borders at both ends. With 4100 records and anzahl 10
        // the pattern is records 4090 to 4099, on both sides of 4096; 40000 records doubled make
        // 80000, past the 16 * 4096 = 65536 of the heap blocks.
        liste.wiederholen(c.anzahl, c.mal, kPlenty);
        expectList(liste, modelOf(model, c.anzahl, c.mal));
        EXPECT_TRUE(liste.startpos());
    }
}

TEST(Repetition, UndoTakesBackOneCommandAtATime)
{
    tpumoliste liste;
    liste.anfuegen(numbered(0));
    liste.anfuegen(numbered(1));
    // Two records and three more copies of both: 2 + 2 * 3 = 8.
    liste.wiederholen(2, 3, kPlenty);
    ASSERT_EQ(liste.count(), 8u);
    for (std::size_t left = 8; left > 0; --left) {
        tbefehl taken {};
        // Takes the newest record off the list, so with left records present it must hand out the
        // one at index left - 1. For left = 8 that is record 7, and 7 % 2 = 1 makes it a copy of
        // numbered(1). The last round empties the list.
        liste.entnehmen(taken);
        // Records 7, 6, 5, ... are the pattern's second, first, second ... record.
        EXPECT_TRUE(same(taken, numbered((left - 1) % 2))) << left;
        EXPECT_EQ(liste.count(), left - 1);
    }
}

TEST(Repetition, RepeatingARepetitionRepeatsItsRecords)
{
    tpumoliste liste;
    std::vector<tbefehl> model;
    for (std::size_t i = 0; i < 3; ++i) {
        liste.anfuegen(numbered(i));
        model.push_back(numbered(i));
    }
    // A B C becomes A B C B C B C, seven records.
    liste.wiederholen(2, 2, kPlenty);
    model = modelOf(model, 2, 2);
    // The newest five are now C B C B C, mostly copies themselves. They count as ordinary records,
    // so three more rounds give 7 + 15 = 22.
    liste.wiederholen(5, 3, kPlenty);
    expectList(liste, modelOf(model, 5, 3));
}

// Arguments that wiederholen() must refuse on a list of four records, with the text its exception
// carries.
struct RefusedCase
{
    const char* name;
    std::size_t anzahl;
    std::size_t mal;
    std::uint64_t room;
    const char* message;
};

TEST(Repetition, ARefusedRepetitionChangesNothing)
{
    const RefusedCase cases[] = {
        { "no records", 0, 3, kPlenty, "Die Anzahl der Befehle muss zwischen 1 und 4 liegen!" },
        { "more records than the list", 5, 3, kPlenty,
          "Die Anzahl der Befehle muss zwischen 1 und 4 liegen!" },
        { "no times", 2, 0, kPlenty, "Die Anzahl der Wiederholungen muss mindestens 1 sein!" },
        { "beyond the budget", 2, 51, 100, "Zu viele Befehle: höchstens 100" },
        { "a product that wraps", 4, std::numeric_limits<std::size_t>::max() / 2, kPlenty,
          "Zu viele Befehle: höchstens 1073741824" },
    };
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(c.name);
        tpumoliste liste;
        std::vector<tbefehl> model;
        for (std::size_t i = 0; i < 4; ++i) {
            liste.anfuegen(numbered(i));
            model.push_back(numbered(i));
        }
        tbefehl read {};
        // A record is read beforehand, so the refused call meets a list that has already been read
        // from.
        liste.ausgeben(read);
        try {
            // Refusal is reported by an exception here, unlike readRepetition(), which returns its
            // message. If nothing is thrown, the next line records the failure and the list is
            // still compared below.
            liste.wiederholen(c.anzahl, c.mal, c.room);
            ADD_FAILURE() << "not refused";
        } catch (const std::invalid_argument& error) {
            EXPECT_EQ(std::string(error.what()), c.message);
        }
        // Length and contents must both be as before, so a refusal after part of the copying would
        // show.
        expectList(liste, model);
    }
    tpumoliste empty;
    // Even the smallest repetition fails on an empty list, because there is no record to serve as
    // the pattern.
    EXPECT_THROW(empty.wiederholen(1, 1, kPlenty), std::invalid_argument);
    EXPECT_EQ(empty.count(), 0u);
}

TEST(Repetition, ExactlyTheBudgetIsTaken)
{
    tpumoliste liste;
    liste.anfuegen(numbered(0));
    liste.anfuegen(numbered(1));
    // The limit is for the added records: 2 * 50 = 100 just fits, and with the two already there
    // the list holds 102. One round more, 2 * 51, is refused in the test above.
    liste.wiederholen(2, 50, 100);
    EXPECT_EQ(liste.count(), 102u);
}

} // namespace
