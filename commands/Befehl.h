#pragma once

#include "platform/Colors.h"

#include <cstdint>

// One executed command. Its 24-byte file image (commands/RecordImage.h) is written and read field
// by field, so the layout in memory (24 bytes on most targets, 20 where double is aligned to 4)
// does not matter.
struct tbefehl
{
    std::uint8_t befehl; // 1 vw, 2 rw, 3 re, 4 li, 5 kvo, 6 khi, 7 nre, 8 nli; others do nothing
    double wert;
    TColor farbe;
    bool stift;
};
