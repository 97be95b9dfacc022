#pragma once

#include "platform/Colors.h"

#include <cstdint>

// One executed command. In memory 24 bytes; its file image is written field by field.
struct tbefehl
{
    std::uint8_t befehl; // 1 vw, 2 rw, 3 re, 4 li, 5 kvo, 6 khi, 7 nre, 8 nli; others do nothing
    double wert;
    TColor farbe;
    bool stift;
};
