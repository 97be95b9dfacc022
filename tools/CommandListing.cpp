#include "tools/CommandListing.h"

#include "commands/TableRow.h"

void writeCommandListing(std::ostream& out, const CommandStore& records, char decimalSeparator)
{
    std::size_t number = 0;
    records.forEachBlock([&](const tbefehl* block, std::size_t n) {
        for (const tbefehl* b = block; b != block + n; ++b) {
            const TableRow row = tableRow(++number, *b, decimalSeparator);
            out << row.nummer << '\t' << row.befehl << '\t' << row.farbe << '\t' << row.stift
                << '\n';
        }
    });
}
