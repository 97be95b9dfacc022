#pragma once

// A command list of awkward values that builds for different architectures write and read for
// each other: whatever a build's layout of tbefehl in memory, its command files must be the same
// bytes.

#include "commands/Befehl.h"

#include <cstdint>
#include <string>
#include <vector>

struct ExchangedRecord
{
    std::uint8_t befehl;
    std::uint64_t wertBits; // the value's IEEE 754 bits, so that no NaN passes through the FPU
    std::uint32_t farbe;
    bool stift;
};

inline constexpr ExchangedRecord kExchangedRecords[] = {
    { 1, 0x4059000000000000u, 0x000000FFu, true }, // vw 100 in clRed
    { 2, 0x8000000000000000u, 0x00FF0000u, false }, // -0
    { 3, 0x7FF0000000000000u, 0x00C0DCC0u, true }, // +inf
    { 4, 0xFFF0000000000000u, 0x12345678u, true }, // -inf, a colour with its top byte set
    { 5, 0x7FF8000000000123u, 0x00000000u, false }, // a quiet NaN with a payload
    { 6, 0x7FF0000000000001u, 0xFFFFFFFFu, true }, // a signalling NaN, quieted by any x87 load
    { 7, 0x7FE1CCF385EBC8A0u, 0x00808080u, true }, // 1e308
    { 8, 0x0000000000000001u, 0x00000080u, false }, // the smallest subnormal
    { 0, 0x7FEFFFFFFFFFFFFFu, 0x00FFFFFFu, true }, // code 0, the largest double
    { 200, 0x81A56E1FC2F8F359u, 0x00008000u, false }, // code 200, -1e-300
    { 255, 0x4000000000000001u, 0x00008080u, true }, // code 255, 2 and one ulp
};

// The file image of kExchangedRecords, byte by byte from the format, not from the program.
std::vector<std::uint8_t> exchangedImage();
// Saves kExchangedRecords through the command list to path.
void writeExchangedRecords(const std::string& path);
// Reads path through the command list and compares every field with kExchangedRecords (the
// value bit for bit), the file with exchangedImage(), and the list saved again (to
// path + ".again") with the file. Returns what differs, empty when nothing does.
std::string checkExchangedRecords(const std::string& path);
