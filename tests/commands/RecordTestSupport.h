#pragma once

#include "commands/Befehl.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

// Records are compared field for field; wert by its bits, so NaN payloads and -0 count too.
inline void expectSameRecord(const tbefehl& expected, const tbefehl& actual)
{
    EXPECT_EQ(expected.befehl, actual.befehl);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(expected.wert),
              std::bit_cast<std::uint64_t>(actual.wert))
        << expected.wert << " vs " << actual.wert;
    EXPECT_EQ(expected.farbe, actual.farbe);
    EXPECT_EQ(expected.stift, actual.stift);
}
