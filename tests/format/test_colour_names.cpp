/*
 * Checks that colour values and their texts convert into each other. One table drives two tests,
 * so its rows are proved in both directions, value to text and text back to value. A value with a
 * name gives a text beginning with cl, the others a dollar sign and eight hex digits. A second
 * table holds texts for reading alone, mostly ones that must give no colour.
 */
#include "commands/ColourNames.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

struct ColourCase
{
    const char* label;
    TColor value;
    const char* name;
};

// Because rows are also read backwards, a text may stand for only one value. System colours end at
// 0x80000018, so 0x80000019 already falls back to $80000019.
const ColourCase kColourCases[] = {
    { "grid 0", clBlack, "clBlack" },
    { "grid 1", clMaroon, "clMaroon" },
    { "grid 2", clGreen, "clGreen" },
    { "grid 3", clOlive, "clOlive" },
    { "grid 4", clNavy, "clNavy" },
    { "grid 5", clPurple, "clPurple" },
    { "grid 6", clTeal, "clTeal" },
    { "grid 7", clSilver, "clSilver" },
    { "grid 8", clGray, "clGray" },
    { "grid 9", clRed, "clRed" },
    { "grid 10", clLime, "clLime" },
    { "grid 11", clYellow, "clYellow" },
    { "grid 12", clBlue, "clBlue" },
    { "grid 13", clFuchsia, "clFuchsia" },
    { "grid 14", clAqua, "clAqua" },
    { "grid 15", clWhite, "clWhite" },
    { "first system colour", 0x80000000, "clScrollBar" },
    { "system colour 5", 0x80000005, "clWindow" },
    { "system colour 15", 0x8000000F, "clBtnFace" },
    { "system colour 19", 0x80000013, "clInactiveCaptionText" },
    { "system colour 21", 0x80000015, "cl3DDkShadow" },
    { "last system colour", 0x80000018, "clInfoBk" },
    { "none", 0x1FFFFFFF, "clNone" },
    { "unnamed colour", 0x00C0DCC0, "$00C0DCC0" },
    { "beyond the system colours", 0x80000019, "$80000019" },
    { "small value padded", 0x00000001, "$00000001" },
    { "all bits", 0xFFFFFFFF, "$FFFFFFFF" },
    { "upper byte set", 0x01000000, "$01000000" },
};

TEST(ColourNames, NamesEveryColour)
{
    for (const ColourCase& c : kColourCases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(colourName(c.value), c.name);
    }
}

TEST(ColourNames, NamesReadBackToTheirColour)
{
    for (const ColourCase& c : kColourCases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(colourFromName(c.name), std::optional<TColor>(c.value));
    }
}

TEST(ColourNames, GridColoursAllHaveNames)
{
    for (const TColor c : kGridColours) {
        // The hex fallback begins with a dollar sign, so the prefix alone proves that a name was
        // found.
        EXPECT_EQ(colourName(c).substr(0, 2), "cl") << std::hex << c;
    }
}

struct ParseCase
{
    const char* label;
    const char* text;
    std::optional<TColor> expected;
};

// Reading accepts more spellings than writing produces: $F gives 0xF, although 1 is written as
// $00000001. Names must match to the last character, so a trailing blank is enough to give no
// colour.
const ParseCase kParseCases[] = {
    { "one hex digit", "$F", 0xF },         { "lower-case hex", "$00c0dcc0", 0x00C0DCC0 },
    { "dollar alone", "$", std::nullopt },  { "nine hex digits", "$123456789", std::nullopt },
    { "not hex", "$12G4", std::nullopt },   { "unknown name", "clPink", std::nullopt },
    { "empty", "", std::nullopt },          { "name with trailing blank", "clRed ", std::nullopt },
    { "sign in hex", "$-1", std::nullopt },
};

TEST(ColourNames, ParsesOnlyNamesAndHex)
{
    for (const ParseCase& c : kParseCases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(colourFromName(c.text), c.expected);
    }
}

} // namespace
