#pragma once

#include "commands/Befehl.h"
#include "commands/RecordImage.h"
#include "platform/StdGaps.h"

#include <array>
#include <bit>
#include <cstdint>

// Writes the 24-byte file image of b to p, padding bytes zero: the one encoding of every command
// file the program writes.
inline void encodeRecord(const tbefehl& b, unsigned char* p)
{
    std::array<unsigned char, kRecordSize> image {};
    image[kBefehlOffset] = b.befehl;
    const std::uint64_t wert = zoz::bit_cast<std::uint64_t>(b.wert);
    for (int i = 0; i < 8; ++i)
        image[kWertOffset + i] = static_cast<unsigned char>(wert >> (8 * i));
    for (int i = 0; i < 4; ++i)
        image[kFarbeOffset + i] = static_cast<unsigned char>(b.farbe >> (8 * i));
    image[kStiftOffset] = b.stift ? 1 : 0;
    for (unsigned char c : image)
        *p++ = c;
}
