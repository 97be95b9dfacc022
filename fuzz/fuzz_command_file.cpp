// Arbitrary bytes as a command file: checking, reading, undoing, saving and reading back,
// replaying under a rotated view on pictures of many sizes, drawing the glyph and formatting
// the table must never crash, whatever the records hold; the saved file must read back as the
// same list. The first bytes also steer the run: bytes 0 to 2 the view; byte 3 whether the
// list is grown past the border of its record blocks (when its low three bits are all set);
// bytes 4 and 5 the picture size; byte 6 how many commands are undone.
#include "commands/EInOutError.h"
#include "commands/Pumoliste_U.h"
#include "commands/RecordImage.h"
#include "engine/Redraw.h"
#include "commands/TableRow.h"
#include "fuzz/ScratchFile.h"
#include "platform/StdGaps.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// Keeps one run short; a longer file only repeats what these records already exercise.
constexpr std::size_t kMaxFileBytes = kRecordSize * 400;

std::uint8_t byteAt(const std::uint8_t* data, std::size_t size, std::size_t i)
{
    return i < size ? data[i] : 0;
}

// An angle of -180 to 178.6 degrees from one byte.
double angleFromByte(std::uint8_t b)
{
    return (static_cast<int>(b) - 128) * (360.0 / 256.0);
}

// A picture side of 1 to 255 pixels, or the window's own for 255. Small pictures keep the
// runs fast; the window's size is one byte value away.
int sideFromByte(std::uint8_t b, int windowSide)
{
    return b == 0xFF ? windowSide : b + 1;
}

void require(bool condition)
{
    if (!condition)
        std::abort();
}

bool sameRecord(const tbefehl& a, const tbefehl& b)
{
    return a.befehl == b.befehl
        && zoz::bit_cast<std::uint64_t>(a.wert) == zoz::bit_cast<std::uint64_t>(b.wert)
        && a.farbe == b.farbe && a.stift == b.stift;
}

// Repeats the records read until the list holds more than one block of the store.
void growPastBlockBorder(tpumoliste& liste, std::uint8_t extra)
{
    const std::size_t read = liste.count();
    if (read == 0)
        return;
    const std::size_t target = CommandStore::kBlockSize + extra;
    for (std::size_t i = 0; liste.count() <= target; ++i)
        liste.anfuegen(liste.record(i % read));
}

void undo(tpumoliste& liste, std::uint8_t times)
{
    for (std::uint8_t i = 0; i < times; ++i) {
        const std::size_t before = liste.count();
        const tbefehl newest = before > 0 ? liste.record(before - 1) : tbefehl {};
        tbefehl taken {};
        liste.entnehmen(taken);
        require(liste.count() == (before > 0 ? before - 1 : 0));
        require(before == 0 || sameRecord(taken, newest));
        require(liste.startpos());
    }
}

// Saves the list and reads it into a fresh one: the same records in the same order.
void saveAndReadBack(tpumoliste& liste, const ScratchFile& saved)
{
    liste.dateiname = saved.path();
    liste.speichern();
    tpumoliste back;
    back.dateiname = saved.path();
    require(back.vorhanden());
    back.oeffnen();
    require(back.count() == liste.count());
    for (std::size_t i = 0; i < liste.count(); ++i)
        require(sameRecord(back.record(i), liste.record(i)));
}

// The table's full pass over the list: oldest first until the cursor is back at the start,
// each record the one at its place. Rows are formatted for the records a file holds; of a
// grown list only the first ones, which already show every record the file gave.
void tablePass(tpumoliste& liste)
{
    if (!liste.belegt())
        return;
    constexpr std::size_t kFormattedRows = 400;
    liste.startsetzen();
    std::size_t r = 1;
    do {
        tbefehl b {};
        liste.ausgeben(b);
        require(sameRecord(b, liste.record(r - 1)));
        if (r <= kFormattedRows) {
            const TableRow row = tableRow(r, b, ',');
            require(row.nummer.size() >= 4 && !row.befehl.empty() && !row.farbe.empty());
        }
        ++r;
    } while (!liste.startpos());
    require(r == liste.count() + 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > kMaxFileBytes) {
        return 0;
    }
    static const ScratchFile scratch("fuzz_command_file");
    static const ScratchFile saved("fuzz_command_file_saved");
    scratch.write(data, size);

    tpumoliste liste;
    liste.dateiname = scratch.path();
    if (liste.vorhanden()) {
        try {
            liste.oeffnen();
        } catch (const EInOutError&) {
            // a file that fails while being read is reported, not a fault
        }
    }
    const std::uint8_t flags = byteAt(data, size, 3);
    // Growing costs a replay of thousands of records: one run in eight.
    if ((flags & 7) == 7)
        growPastBlockBorder(liste, byteAt(data, size, 7));
    undo(liste, byteAt(data, size, 6) % 16);
    saveAndReadBack(liste, saved);

    const int width = sideFromByte(byteAt(data, size, 4), kPictureWidth);
    const int height = sideFromByte(byteAt(data, size, 5), kPictureHeight);
    setUpPicture(liste, width, height, clBlack, clWhite);
    tpumo ansicht;
    redraw(ansicht, liste, angleFromByte(byteAt(data, size, 0)),
           angleFromByte(byteAt(data, size, 1)), angleFromByte(byteAt(data, size, 2)));
    tablePass(liste);
    return 0;
}
