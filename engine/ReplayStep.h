#pragma once

#include "commands/Befehl.h"
#include "commands/CommandSet.h"
#include "platform/StdGaps.h"
#include "turtle/Pumo_U.h"

#include <array>
#include <cstddef>
#include <cstdint>

// What a replay does with a record, for every value its code byte can hold, made from kCommands:
// one load of a record's step tells the loop all it needs, without a range check or a branch
// between the turns.
struct ReplayStep
{
    enum Kind : std::uint8_t { nothing, move, turn };
    Kind kind = nothing;
    // The axes a turn turns: 0 richtung, 1 links, 2 oben.
    std::uint8_t turned = 0;
    std::uint8_t towards = 0;
    // Flips the sign bit of wert for a negated command: -w exactly, NaN included.
    std::uint64_t signFlip = 0;

    // The record's value as this step runs it.
    double valueOf(const tbefehl& b) const
    {
        return zoz::bit_cast<double>(zoz::bit_cast<std::uint64_t>(b.wert) ^ signFlip);
    }

    static constexpr std::uint8_t axisNumber(tvektor tpumo::*axis)
    {
        return axis == &tpumo::richtung ? 0 : axis == &tpumo::links ? 1 : 2;
    }
};

inline constexpr std::array<ReplayStep, 256> kReplaySteps = [] {
    std::array<ReplayStep, 256> steps {};
    for (const CommandInfo& command : kCommands) {
        ReplayStep& step = steps[command.code];
        step.kind = command.moves ? ReplayStep::move : ReplayStep::turn;
        step.signFlip = command.negated ? std::uint64_t { 1 } << 63 : 0;
        if (!command.moves) {
            step.turned = ReplayStep::axisNumber(command.turned);
            step.towards = ReplayStep::axisNumber(command.towards);
        }
    }
    return steps;
}();

static_assert(ReplayStep::axisNumber(&tpumo::oben) == 2
              && kReplaySteps[commandCode("nre")].turned == 1);

// How far ahead of the record being replayed its successors are fetched. The processor's own
// prefetcher stops at every 4 KB page, and how soon it starts again varied from process to
// process: a million-record walk took 8.1 to 10.5 ms in ten fresh processes without this and
// 6.3 to 6.6 ms with it (2048 bytes beat 512 and 1024 and equalled 4096). A prefetch never
// faults, so reaching past the end of a block is harmless.
inline constexpr std::size_t kPrefetchBytes = 2048;

inline void prefetchAhead(const tbefehl* b)
{
    __builtin_prefetch(reinterpret_cast<const char*>(b) + kPrefetchBytes);
}
