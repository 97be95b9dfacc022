/*
 * Makes a name fit for one line of a message by walking through its bytes. printableSequence
 * measures the character at the current byte; a valid one is copied unchanged, while a length of 0
 * has that single byte escaped. As the backslash is escaped too, an escape in the result cannot be
 * mistaken for the same characters in the name.
 */
#include "tools/MessageText.h"

#include <array>
#include <cstdint>

namespace {

struct NamedEscape
{
    unsigned char byte;
    const char* text;
};

constexpr std::array<NamedEscape, 5> kNamedEscapes = { {
    { '\n', "\\n" },
    { '\r', "\\r" },
    { '\t', "\\t" },
    { 0x1B, "\\e" },
    { '\\', "\\\\" },
} };

void appendEscaped(std::string& out, unsigned char byte)
{
    for (const NamedEscape& e : kNamedEscapes) {
        if (e.byte == byte) {
            out += e.text;
            return;
        }
    }
    constexpr char kHex[] = "0123456789abcdef";
    out += "\\x";
    // Two digits, high half first: 0x07 gives \x07 and 0x9B gives \x9b.
    out += kHex[byte >> 4];
    out += kHex[byte & 0x0F];
}

// Characters that turn the text around it (U+202E shows "gnp.exe" for "exe.png") or break its
// line without being a control character.
constexpr std::array<std::array<std::uint32_t, 2>, 5> kInvisibleFormatting = { {
    { 0x061C, 0x061C }, // Arabic letter mark
    { 0x200E, 0x200F }, // left-to-right and right-to-left marks
    { 0x2028, 0x2029 }, // line and paragraph separators
    { 0x202A, 0x202E }, // embeddings and overrides
    { 0x2066, 0x2069 }, // isolates
} };

bool reordersOrBreaks(std::uint32_t code)
{
    for (const auto& [first, last] : kInvisibleFormatting) {
        if (code >= first && code <= last)
            return true;
    }
    return false;
}

// The length of the valid UTF-8 sequence of a printable character at text[i], or 0.
std::size_t printableSequence(std::string_view text, std::size_t i)
{
    const auto byte = [&text](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    if (lead >= 0x20 && lead < 0x7F && lead != '\\')
        return 1;
    std::size_t length = 0;
    std::uint32_t code = 0;
    // The lead byte gives the length and the top bits of the code. C0 and C1 could only begin
    // overlong forms and F5 upwards lies past U+10FFFF, so they end in the 0 below, as do stray
    // continuation bytes.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07u;
    } else {
        return 0;
    }
    // Checked before the following bytes are read; a sequence cut off by the end of the name is
    // invalid.
    if (i + length > text.size())
        return 0;
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80)
            return 0;
        // Six more bits from each byte: C3 A9 starts as 0x03 and becomes 0xE9.
        code = (code << 6) | (byte(i + k) & 0x3Fu);
    }
    // The smallest code that needs each length, indexed by that length: E0 80 AF decodes to 0x2F,
    // below 0x800, and is refused.
    constexpr std::array<std::uint32_t, 5> kSmallest = { 0, 0, 0x80, 0x800, 0x10000 };
    const bool overlong = code < kSmallest[length];
    const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    const bool c1Control = code >= 0x80 && code <= 0x9F;
    if (overlong || surrogate || c1Control || reordersOrBreaks(code) || code > 0x10FFFF)
        return 0;
    return length;
}

} // namespace

std::string shownName(std::string_view name)
{
    std::string out;
    out.reserve(name.size());
    for (std::size_t i = 0; i < name.size();) {
        const std::size_t length = printableSequence(name, i);
        if (length == 0) {
            appendEscaped(out, static_cast<unsigned char>(name[i]));
            // One byte only, so the rest of a refused sequence is examined anew: E2 80 AE (U+202E)
            // comes out as \xe2\x80\xae.
            ++i;
        } else {
            out.append(name, i, length);
            i += length;
        }
    }
    return out;
}
