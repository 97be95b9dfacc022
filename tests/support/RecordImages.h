#pragma once

#include "commands/Befehl.h"
#include "platform/StdGaps.h"

#include <bit>
#include <cstdint>
#include <initializer_list>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

// The 24-byte image of one record as the file format gives it, built here independently of
// the program's own encoder. pad fills the padding bytes, stiftByte is byte 20 as it stands.
inline Bytes recordImage(std::uint8_t befehl, double wert, std::uint32_t farbe,
                         std::uint8_t stiftByte, std::uint8_t pad = 0)
{
    Bytes b(24, pad);
    b[0] = befehl;
    const auto bits = zoz::bit_cast<std::uint64_t>(wert);
    for (int i = 0; i < 8; ++i)
        b[8 + i] = static_cast<std::uint8_t>(bits >> (8 * i));
    for (int i = 0; i < 4; ++i)
        b[16 + i] = static_cast<std::uint8_t>(farbe >> (8 * i));
    b[20] = stiftByte;
    return b;
}

inline Bytes recordImage(const tbefehl& r)
{
    return recordImage(r.befehl, r.wert, r.farbe, r.stift ? 1 : 0);
}

inline Bytes concat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}
