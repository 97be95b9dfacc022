/*
 * Builds the expected file bytes by hand from the shared table, lets a tpumoliste save the same
 * table, and checks a file against both. The check runs from raw bytes to loaded records to a
 * second save, gathering the differences as text.
 */
#include "tests/commands/RecordExchange.h"

#include "commands/Pumoliste_U.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

namespace {

// A file that cannot be opened gives an empty vector, so it shows up as a mismatch.
std::vector<std::uint8_t> fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

// Compared as doubles, a NaN would differ from itself and -0 would equal +0.
std::uint64_t valueBits(const tbefehl& b)
{
    std::uint64_t bits = 0;
    std::memcpy(&bits, &b.wert, sizeof bits);
    return bits;
}

} // namespace

std::vector<std::uint8_t> exchangedImage()
{
    std::vector<std::uint8_t> image;
    for (const ExchangedRecord& r : kExchangedRecords) {
        // Zeroed first, so the gaps at bytes 1 to 7 and 21 to 23 are compared as zeros too.
        std::uint8_t record[24] = {};
        record[0] = r.befehl;
        // Shifting puts the lowest byte first on any host: for 100, byte 14 gets 0x59 and byte 15
        // gets 0x40.
        for (int i = 0; i < 8; ++i)
            record[8 + i] = static_cast<std::uint8_t>(r.wertBits >> (8 * i));
        for (int i = 0; i < 4; ++i)
            record[16 + i] = static_cast<std::uint8_t>(r.farbe >> (8 * i));
        record[20] = r.stift ? 1 : 0;
        image.insert(image.end(), std::begin(record), std::end(record));
    }
    return image;
}

void writeExchangedRecords(const std::string& path)
{
    tpumoliste liste;
    for (const ExchangedRecord& r : kExchangedRecords) {
        tbefehl b {};
        b.befehl = r.befehl;
        std::memcpy(&b.wert, &r.wertBits, sizeof b.wert);
        b.farbe = r.farbe;
        b.stift = r.stift;
        liste.anfuegen(b);
    }
    liste.dateiname = path;
    liste.speichern();
}

std::string checkExchangedRecords(const std::string& path)
{
    std::ostringstream problems;
    if (fileBytes(path) != exchangedImage())
        problems << path << " is not the expected image\n";
    tpumoliste liste;
    liste.dateiname = path;
    liste.oeffnen();
    const std::size_t n = std::size(kExchangedRecords);
    // The loop below indexes up to n, so a different count must end the check here.
    if (liste.count() != n) {
        problems << "read " << liste.count() << " records, not " << n << "\n";
        return problems.str();
    }
    for (std::size_t i = 0; i < n; ++i) {
        const tbefehl& got = liste.record(i);
        const ExchangedRecord& want = kExchangedRecords[i];
        // std::hex stays set on the stream, hence std::dec before the next record's index.
        if (got.befehl != want.befehl || valueBits(got) != want.wertBits || got.farbe != want.farbe
            || got.stift != want.stift)
            problems << "record " << i << " reads as code " << int { got.befehl } << ", bits 0x"
                     << std::hex << valueBits(got) << ", colour 0x" << got.farbe << std::dec
                     << ", pen " << got.stift << "\n";
    }
    liste.dateiname = path + ".again";
    liste.speichern();
    if (fileBytes(path + ".again") != fileBytes(path))
        problems << "saved again, " << path << " changes\n";
    return problems.str();
}
