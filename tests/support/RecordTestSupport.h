#pragma once

#include "commands/CommandStore.h"
#include "commands/Pumoliste_U.h"
#include "platform/StdGaps.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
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
