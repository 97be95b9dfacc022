/*
 * Turns one command record into the four strings of its table row. tableRow combines the helpers,
 * which can also be called singly and keep no state between calls.
 */
#include "commands/TableRow.h"

#include "commands/ColourNames.h"
#include "commands/CommandNames.h"
#include "commands/NumberFormat.h"

#include <cstdint>
#include <cstring>

namespace {

constexpr std::size_t kRowNumberWidth = 4;

} // namespace

bool penFlagSet(const tbefehl& b)
{
    // Reading the flag through bool would be undefined for bytes other than 0 and 1.
    std::uint8_t raw = 0;
    static_assert(sizeof b.stift == sizeof raw);
    std::memcpy(&raw, &b.stift, sizeof raw);
    return raw != 0;
}

std::string rowNumberText(std::size_t r)
{
    const std::string digits = std::to_string(r);
    // Row 7 is padded with three spaces, while 12345 is returned whole: for a longer number the
    // unsigned subtraction below would wrap round to a huge padding length.
    if (digits.size() >= kRowNumberWidth) {
        return digits;
    }
    return std::string(kRowNumberWidth - digits.size(), ' ') + digits;
}

std::string commandText(const tbefehl& b, char decimalSeparator)
{
    return commandName(b.befehl) + " " + formatNumber(b.wert, decimalSeparator);
}

std::string penText(bool stift)
{
    return stift ? "ab" : "hoch";
}

TableRow tableRow(std::size_t r, const tbefehl& b, char decimalSeparator)
{
    return TableRow { rowNumberText(r), commandText(b, decimalSeparator), colourName(b.farbe),
                      penText(penFlagSet(b)) };
}
