#pragma once

#include "commands/Befehl.h"

#include <cstddef>
#include <string>

// The texts of one row of the command table.
struct TableRow
{
    std::string nummer; // "   1": at least 4 characters, right-aligned
    std::string befehl; // "vw 100"
    std::string farbe; // "clRed"
    std::string stift; // "ab" or "hoch"
};

// A record read from a file may hold any byte in its pen flag; every byte but 0 is "ab".
bool penFlagSet(const tbefehl& b);

std::string rowNumberText(std::size_t r);
std::string commandText(const tbefehl& b, char decimalSeparator);
std::string penText(bool stift);
TableRow tableRow(std::size_t r, const tbefehl& b, char decimalSeparator);
