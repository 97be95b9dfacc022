/*
 * Converts colour values to text and back through one shared table, so both directions agree on
 * the named colours. A value missing from the table becomes a dollar sign with hex digits, which
 * the reverse direction parses. Text that fits neither form yields an empty optional, not a
 * default colour.
 */
#include "commands/ColourNames.h"

#include <algorithm>
#include <cstdio>

namespace {

struct NamedColour
{
    TColor value;
    std::string_view name;
};

// Added to an index it forms a table value: base + 15 is 0x8000000F, so "$8000000F" and
// "clBtnFace" read back as the same colour.
constexpr TColor kSystemColourBase = 0x80000000;

// Looked up in this order; the first match wins.
constexpr std::array<NamedColour, 42> kColourNames = { {
    { clBlack, "clBlack" },
    { clMaroon, "clMaroon" },
    { clGreen, "clGreen" },
    { clOlive, "clOlive" },
    { clNavy, "clNavy" },
    { clPurple, "clPurple" },
    { clTeal, "clTeal" },
    { clSilver, "clSilver" },
    { clGray, "clGray" },
    { clRed, "clRed" },
    { clLime, "clLime" },
    { clYellow, "clYellow" },
    { clBlue, "clBlue" },
    { clFuchsia, "clFuchsia" },
    { clAqua, "clAqua" },
    { clWhite, "clWhite" },
    { kSystemColourBase + 0, "clScrollBar" },
    { kSystemColourBase + 1, "clBackground" },
    { kSystemColourBase + 2, "clActiveCaption" },
    { kSystemColourBase + 3, "clInactiveCaption" },
    { kSystemColourBase + 4, "clMenu" },
    { kSystemColourBase + 5, "clWindow" },
    { kSystemColourBase + 6, "clWindowFrame" },
    { kSystemColourBase + 7, "clMenuText" },
    { kSystemColourBase + 8, "clWindowText" },
    { kSystemColourBase + 9, "clCaptionText" },
    { kSystemColourBase + 10, "clActiveBorder" },
    { kSystemColourBase + 11, "clInactiveBorder" },
    { kSystemColourBase + 12, "clAppWorkSpace" },
    { kSystemColourBase + 13, "clHighlight" },
    { kSystemColourBase + 14, "clHighlightText" },
    { kSystemColourBase + 15, "clBtnFace" },
    { kSystemColourBase + 16, "clBtnShadow" },
    { kSystemColourBase + 17, "clGrayText" },
    { kSystemColourBase + 18, "clBtnText" },
    { kSystemColourBase + 19, "clInactiveCaptionText" },
    { kSystemColourBase + 20, "clBtnHighlight" },
    { kSystemColourBase + 21, "cl3DDkShadow" },
    { kSystemColourBase + 22, "cl3DLight" },
    { kSystemColourBase + 23, "clInfoText" },
    { kSystemColourBase + 24, "clInfoBk" },
    { 0x1FFFFFFF, "clNone" },
} };

constexpr std::size_t kMaxHexDigits = 8;

// Gives 0 to 15, or -1 for a character that is no hex digit; 'b' gives 98 - 97 + 10 = 11.
int hexDigitValue(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

std::optional<TColor> colourFromHex(std::string_view digits)
{
    // A lone "$" arrives here empty and is refused instead of reading as 0.
    if (digits.empty() || digits.size() > kMaxHexDigits) {
        return std::nullopt;
    }
    TColor value = 0;
    for (const char c : digits) {
        const int digit = hexDigitValue(c);
        if (digit < 0) {
            return std::nullopt;
        }
        // Moves the earlier digits up one place: "1F" gives 1, then 1 * 16 + 15 = 31.
        value = value * 16 + static_cast<TColor>(digit);
    }
    return value;
}

} // namespace

std::string colourName(TColor c)
{
    const auto* const named = std::find_if(kColourNames.begin(), kColourNames.end(),
                                           [c](const NamedColour& n) { return n.value == c; });
    if (named != kColourNames.end()) {
        return std::string(named->name);
    }
    char buffer[16];
    // Sign, eight digits and terminator take 10 of the 16 bytes; 0x1234 becomes "$00001234".
    std::snprintf(buffer, sizeof buffer, "$%.8X", static_cast<unsigned>(c));
    return buffer;
}

std::optional<TColor> colourFromName(std::string_view name)
{
    // The empty test comes first because front() needs a character; an empty name then matches no
    // table entry.
    if (!name.empty() && name.front() == '$') {
        return colourFromHex(name.substr(1));
    }
    // Names must match exactly, so "clred" is not found, though hex digits may be in either case.
    const auto* const named = std::find_if(kColourNames.begin(), kColourNames.end(),
                                           [name](const NamedColour& n) { return n.name == name; });
    if (named == kColourNames.end()) {
        return std::nullopt;
    }
    return named->value;
}
