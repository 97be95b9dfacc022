/*
 * Checks the texts of one table row, made from a row number, a command record and a decimal
 * separator. The number and the command name are first tested alone, then the whole row, whose
 * command cell joins name and value. Records are built in memory, including codes, colours and pen
 * bytes that only a damaged or foreign file would hold, and these must still give a readable row.
 */
#include "commands/CommandNames.h"
#include "commands/TableRow.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>

namespace {

tbefehl record(std::uint8_t code, double wert, TColor farbe, bool stift)
{
    // The braces zero the members not set below, so no test depends on leftover memory.
    tbefehl b {};
    b.befehl = code;
    b.wert = wert;
    b.farbe = farbe;
    b.stift = stift;
    return b;
}

TEST(RowNumber, RightAlignedToFourAndNeverCut)
{
    // Padding fills up to four characters, so 12 gets two blanks; 10000 is wider and is shown
    // whole.
    const struct
    {
        std::size_t r;
        const char* text;
    } cases[] = {
        { 1, "   1" },      { 9, "   9" },      { 10, "  10" },
        { 12, "  12" },     { 100, " 100" },    { 1234, "1234" },
        { 10000, "10000" }, { 12345, "12345" }, { 1000000, "1000000" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.r);
        EXPECT_EQ(rowNumberText(c.r), c.text);
    }
}

TEST(CommandName, KnownAndUnknownCodes)
{
    // Codes 1 to 8 have names. The neighbours 0 and 9 and the top value 255 show that others give
    // a question mark and the decimal code.
    const struct
    {
        std::uint8_t code;
        const char* name;
    } cases[] = {
        { 1, "vw" },  { 2, "rw" },  { 3, "re" }, { 4, "li" }, { 5, "kvo" },    { 6, "khi" },
        { 7, "nre" }, { 8, "nli" }, { 0, "?0" }, { 9, "?9" }, { 200, "?200" }, { 255, "?255" },
    };
    for (const auto& c : cases) {
        // A std::uint8_t would be printed as a character, so it is widened to show the code as a
        // number.
        SCOPED_TRACE(static_cast<int>(c.code));
        EXPECT_EQ(commandName(c.code), c.name);
    }
}

TEST(TableRow, FillsAllFourCells)
{
    // The two fraction rows differ only in the separator, which changes the command cell alone. A
    // pen that is down reads ab, a raised one hoch.
    const struct
    {
        const char* label;
        std::size_t r;
        tbefehl b;
        char separator;
        TableRow expected;
    } cases[] = {
        { "whole value",
          1,
          record(1, 100, clBlack, true),
          ',',
          { "   1", "vw 100", "clBlack", "ab" } },
        { "fraction in comma locale",
          2,
          record(1, 2.5, clRed, true),
          ',',
          { "   2", "vw 2,5", "clRed", "ab" } },
        { "fraction in dot locale",
          2,
          record(1, 2.5, clRed, true),
          '.',
          { "   2", "vw 2.5", "clRed", "ab" } },
        { "negative turn",
          10,
          record(3, -360, clBlue, true),
          ',',
          { "  10", "re -360", "clBlue", "ab" } },
        { "tiny pitch",
          100,
          record(5, 0.00001, clNavy, true),
          ',',
          { " 100", "kvo 1E-5", "clNavy", "ab" } },
        { "pen up", 3, record(4, 90, clRed, false), ',', { "   3", "li 90", "clRed", "hoch" } },
        { "unknown code from a file",
          4,
          record(0, 7, 0x00C0DCC0, false),
          ',',
          { "   4", "?0 7", "$00C0DCC0", "hoch" } },
        { "infinite value from a file",
          5,
          record(2, -std::numeric_limits<double>::infinity(), 0x8000000F, true),
          ',',
          { "   5", "rw -INF", "clBtnFace", "ab" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const TableRow row = tableRow(c.r, c.b, c.separator);
        // Cells are compared one by one, so a failure names the cell that differs.
        EXPECT_EQ(row.nummer, c.expected.nummer);
        EXPECT_EQ(row.befehl, c.expected.befehl);
        EXPECT_EQ(row.farbe, c.expected.farbe);
        EXPECT_EQ(row.stift, c.expected.stift);
    }
}

// A file may put any byte into the pen flag; every non-zero byte means the pen is down.
TEST(TableRow, AnyNonZeroPenByteIsDown)
{
    for (const std::uint8_t raw :
         { std::uint8_t { 1 }, std::uint8_t { 2 }, std::uint8_t { 0x80 }, std::uint8_t { 0xFF } }) {
        SCOPED_TRACE(static_cast<int>(raw));
        tbefehl b = record(1, 1, clBlack, false);
        // Passing the byte through the bool parameter of record would turn 2 or 0x80 into plain
        // true. Copying it keeps the raw value, as reading a record from a file would.
        std::memcpy(&b.stift, &raw, sizeof raw);
        EXPECT_EQ(tableRow(1, b, ',').stift, "ab");
    }
}

} // namespace
