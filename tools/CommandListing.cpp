#include "tools/CommandListing.h"

#include "commands/ColourNames.h"
#include "commands/CommandNames.h"
#include "commands/NumberFormat.h"
#include "commands/TableRow.h"

#include <array>
#include <charconv>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Rows are put together in one large buffer that goes out in few large writes: ten million rows
// must not cost ten million trips through the stream.
constexpr std::size_t kBufferSize = std::size_t { 1 } << 20;
// Room for the longest row: a 20-digit row number, "?255", a number, the longest colour name,
// "hoch", the separators and the line end.
constexpr std::size_t kMaxRowLength = 20 + 1 + 4 + 1 + kNumberTextCapacity + 1 + 32 + 1 + 4 + 1;
constexpr std::size_t kRowNumberWidth = 4;

// The command names of all 256 codes, looked up once.
std::array<std::string, 256> allCommandNames()
{
    std::array<std::string, 256> names;
    for (std::size_t code = 0; code < names.size(); ++code) {
        names[code] = commandName(static_cast<std::uint8_t>(code));
    }
    return names;
}

// Colour names of the colours met so far, for the few colours a drawing mostly repeats.
class ColourNameCache
{
public:
    std::string_view name(TColor colour)
    {
        Entry& entry = entries_[slot(colour)];
        if (!entry.known || entry.colour != colour) {
            entry = { colour, colourName(colour), true };
        }
        return entry.name;
    }

private:
    struct Entry
    {
        TColor colour = 0;
        std::string name;
        bool known = false;
    };

    static std::size_t slot(TColor c) { return (c ^ (c >> 8) ^ (c >> 16) ^ (c >> 24)) & 63u; }

    std::array<Entry, 64> entries_ {};
};

char* put(char* out, std::string_view text)
{
    std::memcpy(out, text.data(), text.size());
    return out + text.size();
}

// The row number right-aligned in at least four characters, as the table shows it.
char* putRowNumber(char* out, std::size_t number)
{
    char digits[24];
    const auto length = static_cast<std::size_t>(
        std::to_chars(digits, digits + sizeof digits, number).ptr - digits);
    if (length < kRowNumberWidth) {
        std::memset(out, ' ', kRowNumberWidth - length);
        out += kRowNumberWidth - length;
    }
    return put(out, std::string_view(digits, length));
}

} // namespace

void writeCommandListing(std::ostream& out, const CommandStore& records, char decimalSeparator)
{
    static const std::array<std::string, 256> commandNames = allCommandNames();
    static const std::string penDown = penText(true);
    static const std::string penUp = penText(false);
    ColourNameCache colourNames;
    std::vector<char> buffer(kBufferSize + kMaxRowLength);
    char* const start = buffer.data();
    char* end = start;
    std::size_t number = 0;
    records.forEachBlock([&](const tbefehl* block, std::size_t n) {
        for (const tbefehl* b = block; b != block + n; ++b) {
            end = putRowNumber(end, ++number);
            *end++ = '\t';
            end = put(end, commandNames[b->befehl]);
            *end++ = ' ';
            end = writeNumber(end, b->wert, decimalSeparator);
            *end++ = '\t';
            end = put(end, colourNames.name(b->farbe));
            *end++ = '\t';
            end = put(end, penFlagSet(*b) ? penDown : penUp);
            *end++ = '\n';
            if (static_cast<std::size_t>(end - start) >= kBufferSize) {
                out.write(start, end - start);
                end = start;
            }
        }
    });
    out.write(start, end - start);
}
