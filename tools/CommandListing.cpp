#include "tools/CommandListing.h"

#include "commands/TableRow.h"

void writeCommandListing(std::ostream& out, const std::vector<tbefehl>& records,
                         char decimalSeparator)
{
    for (std::size_t i = 0; i < records.size(); ++i) {
        const TableRow row = tableRow(i + 1, records[i], decimalSeparator);
        out << row.nummer << '\t' << row.befehl << '\t' << row.farbe << '\t' << row.stift << '\n';
    }
}
