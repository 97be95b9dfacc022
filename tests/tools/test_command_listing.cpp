// The command listing against rows written out by hand.
#include "commands/CommandStore.h"
#include "tests/support/TextComparison.h"
#include "tools/CommandListing.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstdint>
#include <cstring>
#include <limits>
#include <sstream>
#include <string>

namespace {

tbefehl record(std::uint8_t code, double value, TColor colour, std::uint8_t penByte)
{
    tbefehl b {};
    b.befehl = code;
    b.wert = value;
    b.farbe = colour;
    static_assert(sizeof b.stift == sizeof penByte);
    // The byte is copied rather than assigned, so that pen values such as 2 and 0xFF arrive as
    // they stand and no conversion reduces them to 0 or 1.
    std::memcpy(&b.stift, &penByte, sizeof penByte);
    return b;
}

struct ListedRecord
{
    tbefehl b;
    const char* comma; // the row after its number, with "," as the separator
    const char* dot; // the same with "."
};

constexpr double kInf = std::numeric_limits<double>::infinity();

const ListedRecord kTrickyRecords[] = {
    { record(1, -0.0, clBlack, 1), "vw 0\tclBlack\tab", "vw 0\tclBlack\tab" },
    { record(2, 1e300, clRed, 0), "rw 1E300\tclRed\thoch", "rw 1E300\tclRed\thoch" },
    { record(3, -DBL_MAX, clLime, 1), "re -1,79769313486232E308\tclLime\tab",
      "re -1.79769313486232E308\tclLime\tab" },
    { record(4, std::numeric_limits<double>::quiet_NaN(), 0x8000000F, 1), "li NAN\tclBtnFace\tab",
      "li NAN\tclBtnFace\tab" },
    { record(5, kInf, 0x1FFFFFFF, 0xFF), "kvo INF\tclNone\tab", "kvo INF\tclNone\tab" },
    { record(6, -kInf, 0x12345678, 2), "khi -INF\t$12345678\tab", "khi -INF\t$12345678\tab" },
    { record(7, 0.1 + 0.2, 0x00ABCDEF, 0), "nre 0,3\t$00ABCDEF\thoch", "nre 0.3\t$00ABCDEF\thoch" },
    { record(8, -0.000123456789012345, clWhite, 1), "nli -0,000123456789012345\tclWhite\tab",
      "nli -0.000123456789012345\tclWhite\tab" },
    { record(0, 999999999999999.9, clNavy, 1), "?0 1E15\tclNavy\tab", "?0 1E15\tclNavy\tab" },
    { record(255, 123456789012345, clTeal, 1), "?255 123456789012345\tclTeal\tab",
      "?255 123456789012345\tclTeal\tab" },
    { record(9, 4.9e-324, clGray, 0), "?9 4,94065645841247E-324\tclGray\thoch",
      "?9 4.94065645841247E-324\tclGray\thoch" },
    { record(1, -2.5e-5, clFuchsia, 1), "vw -2,5E-5\tclFuchsia\tab", "vw -2.5E-5\tclFuchsia\tab" },
};

std::string listing(const CommandStore& store, char separator)
{
    std::ostringstream out;
    writeCommandListing(out, store, separator);
    return out.str();
}

// The row number as the table shows it: right-aligned in four characters, never cut.
std::string rowNumber(std::size_t n)
{
    const std::string digits = std::to_string(n);
    // Without the size check, 4 - digits.size() would wrap round for the six digits of 150000 and
    // ask for an enormous string. Row 7 gets three spaces.
    return std::string(digits.size() < 4 ? 4 - digits.size() : 0, ' ') + digits;
}

TEST(CommandListing, TrickyValuesColoursAndCodesInBothSeparators)
{
    CommandStore store;
    std::string comma;
    std::string dot;
    for (const ListedRecord& r : kTrickyRecords) {
        store.push_back(r.b);
        // The size is read after push_back, so the first record is row 1.
        comma += rowNumber(store.size()) + '\t' + r.comma + '\n';
        dot += rowNumber(store.size()) + '\t' + r.dot + '\n';
    }
    EXPECT_EQ(listing(store, ','), comma);
    EXPECT_EQ(listing(store, '.'), dot);
    // An empty store gives no text at all, not even a heading.
    EXPECT_EQ(listing(CommandStore(), ','), "");
}

TEST(CommandListing, ALongListingIsWholeAndInOrder)
{
    // Several megabytes, so the text goes out in more than one piece; row numbers pass 10^4 and
    // 10^5, and a colour that comes back after others keeps its name.
    CommandStore store;
    std::string expected;
    constexpr std::size_t kRows = 150000;
    for (std::size_t i = 0; i < kRows; ++i) {
        // The records repeat in turn, so each colour returns after the others have been listed.
        const ListedRecord& r = kTrickyRecords[i % std::size(kTrickyRecords)];
        store.push_back(r.b);
        expected += rowNumber(i + 1) + '\t' + r.comma + '\n';
    }
    const std::string text = listing(store, ',');
    EXPECT_TRUE(sameText(expected, text));
    // The search starts at size() - 2 to step over the final newline and stop at the one before
    // the last row; seven characters from there are the six digits and the tab.
    EXPECT_EQ(text.substr(text.rfind('\n', text.size() - 2) + 1, 7), "150000\t");
}

} // namespace
