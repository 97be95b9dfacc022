#pragma once

#include "commands/CommandSet.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <vector>

// The least any replay of a drawing can cost: its turns alone, each waiting for the one before,
// with the axes in registers and every cosine and sine computed beforehand.
class TurnChain
{
public:
    explicit TurnChain(const std::vector<tbefehl>& records)
    {
        for (const tbefehl& b : records) {
            const CommandInfo* command = commandInfo(b.befehl);
            if (command != nullptr && !command->moves) {
                const double r = (command->negated ? -b.wert : b.wert) * std::numbers::pi / 180;
                turns_.push_back({ std::cos(r), std::sin(r) });
            }
        }
    }

    // Every turn turns the same pair of axes, so each waits for the last: the chain's length is
    // the drawing's number of turns, whatever axes the real ones turn.
    void run() const
    {
        double ax = 1, ay = 0, az = 0, bx = 0, by = 1, bz = 0;
        for (const Turn& t : turns_) {
            const double nx = ax * t.c + bx * t.s, ny = ay * t.c + by * t.s,
                         nz = az * t.c + bz * t.s;
            bx = ax * -t.s + bx * t.c;
            by = ay * -t.s + by * t.c;
            bz = az * -t.s + bz * t.c;
            ax = nx;
            ay = ny;
            az = nz;
        }
        benchmark::DoNotOptimize(ax + ay + az + bx + by + bz);
    }

    std::size_t turns() const { return turns_.size(); }

private:
    struct Turn
    {
        double c, s;
    };
    std::vector<Turn> turns_;
};
