#pragma once

#include "commands/CommandStore.h"
#include "commands/Pumoliste_U.h"
#include "platform/StdGaps.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

// Records are compared field for field; wert by its bits, so NaN payloads and -0 count too.
inline void expectSameRecord(const tbefehl& expected, const tbefehl& actual)
{
    EXPECT_EQ(expected.befehl, actual.befehl);
    EXPECT_EQ(zoz::bit_cast<std::uint64_t>(expected.wert),
              zoz::bit_cast<std::uint64_t>(actual.wert))
        << expected.wert << " vs " << actual.wert;
    EXPECT_EQ(expected.farbe, actual.farbe);
    EXPECT_EQ(expected.stift, actual.stift);
}

// Appends the records to the list, oldest first.
inline void appendAll(tpumoliste& liste, const std::vector<tbefehl>& records)
{
    for (const tbefehl& b : records)
        liste.anfuegen(b);
}

// A command store that holds the records, oldest first.
inline CommandStore storeOf(const std::vector<tbefehl>& records)
{
    CommandStore store;
    for (const tbefehl& b : records)
        store.push_back(b);
    return store;
}

// A record as a file would hold it: every byte not set here is zero.
inline tbefehl record(std::uint8_t code, double w, TColor colour = clBlack, bool pen = true)
{
    tbefehl b;
    std::memset(&b, 0, sizeof b);
    b.befehl = code;
    b.wert = w;
    b.farbe = colour;
    b.stift = pen;
    return b;
}
