/*
 * Checks how shownName turns a file name into text for messages, comparing raw bytes with the
 * expected visible form in one table. Printable text passes unchanged, while control characters,
 * malformed UTF-8 and invisible direction or line marks become escapes.
 */
#include "tools/MessageText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct ShownCase
{
    const char* name;
    // A std::string can hold a NUL, as one case needs; that case gives its length because a plain
    // literal would end there.
    std::string raw;
    std::string shown;
};

TEST(MessageText, NamesAreShownWithoutControlCharacters)
{
    // Some literals are split after a hex escape because C++ takes all hex digits that follow:
    // without the split, the b of bung would join \x9c.
    const ShownCase cases[] = {
        { "plain", "Haus.pmo", "Haus.pmo" },
        { "umlauts stay",
          "\xc3\x9c"
          "bung.pmo",
          "\xc3\x9c"
          "bung.pmo" },
        { "a four-byte character stays", "\xf0\x9f\x90\xa2", "\xf0\x9f\x90\xa2" },
        { "new line and carriage return", "a\nb\rc", "a\\nb\\rc" },
        { "escape sequence", "\x1b[31mrot", "\\e[31mrot" },
        { "tab, bell and DEL", "\t\x07\x7f", "\\t\\x07\\x7f" },
        { "backslash is doubled so that escapes stay unambiguous", "a\\nb", "a\\\\nb" },
        { "C1 control in UTF-8",
          "a\xc2\x9b"
          "b",
          "a\\xc2\\x9bb" },
        { "lone byte of the 8-bit CSI", "\x9b", "\\x9b" },
        { "cut-off sequence", "\xc3", "\\xc3" },
        { "overlong slash", "\xc0\xaf", "\\xc0\\xaf" },
        { "surrogate", "\xed\xa0\x80", "\\xed\\xa0\\x80" },
        { "NUL inside", std::string("a\0b", 3), "a\\x00b" },
        { "right-to-left override", "x\xe2\x80\xaegnp.exe", "x\\xe2\\x80\\xaegnp.exe" },
        { "first isolate", "\xe2\x81\xa8", "\\xe2\\x81\\xa8" },
        { "right-to-left mark", "\xe2\x80\x8f", "\\xe2\\x80\\x8f" },
        { "line separator", "\xe2\x80\xa8", "\\xe2\\x80\\xa8" },
        { "a neighbour of them stays", "\xe2\x80\x94", "\xe2\x80\x94" },
    };
    for (const ShownCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.shown, shownName(c.raw));
    }
}

} // namespace
