// The least any replay of the walk can cost: its turns alone, each waiting for the one before,
// with the axes in registers and every cosine and sine computed beforehand, against the plain
// read of a file of the walk's size in the same run. Drawing the walk from its file has to read
// the file and make these turns (and far more), so it cannot take less than read + chain.

#include "bench/CpuClock.h"
#include "bench/Programs.h"
#include "bench/RawRead.h"
#include "commands/CommandSet.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

namespace {

struct Turn
{
    double c, s;
};

std::vector<Turn> walkTurns(std::size_t n)
{
    std::vector<Turn> turns;
    for (const tbefehl& b : walkProgram(n)) {
        const CommandInfo* command = commandInfo(b.befehl);
        if (command != nullptr && !command->moves) {
            const double r = (command->negated ? -b.wert : b.wert) * std::numbers::pi / 180;
            turns.push_back({ std::cos(r), std::sin(r) });
        }
    }
    return turns;
}

// Every turn turns the same pair of axes, so each waits for the last: the chain's length is the
// walk's number of turns, whatever axes the real ones turn.
void turnChain(const std::vector<Turn>& turns)
{
    double ax = 1, ay = 0, az = 0, bx = 0, by = 1, bz = 0;
    for (const Turn& t : turns) {
        const double nx = ax * t.c + bx * t.s, ny = ay * t.c + by * t.s, nz = az * t.c + bz * t.s;
        bx = ax * -t.s + bx * t.c;
        by = ay * -t.s + by * t.c;
        bz = az * -t.s + bz * t.c;
        ax = nx;
        ay = ny;
        az = nz;
    }
    benchmark::DoNotOptimize(ax + ay + az + bx + by + bz);
}

void BM_TurnChainVsRead(benchmark::State& state)
{
    const auto n = static_cast<std::size_t>(state.range(0));
    const std::vector<Turn> turns = walkTurns(n);
    const char* tmp = std::getenv("TMPDIR");
    const std::string path = std::string(tmp ? tmp : "/tmp") + "/zoz-bench-turn-chain.pmo";
    std::vector<char> bytes(n * 24);
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<long>(bytes.size()));
    readInto(path, bytes);

    PhaseClock readClock;
    PhaseClock chainClock;
    for (auto _ : state) {
        readClock.run([&] { readInto(path, bytes); });
        chainClock.run([&] { turnChain(turns); });
    }
    std::remove(path.c_str());
    const auto perIteration = benchmark::Counter::kAvgIterations;
    state.counters["read_cpu_ms"] = benchmark::Counter(readClock.milliseconds(), perIteration);
    state.counters["chain_cpu_ms"] = benchmark::Counter(chainClock.milliseconds(), perIteration);
    state.counters["chain_ratio"] = chainClock.milliseconds() / readClock.milliseconds();
    state.counters["turns"] = static_cast<double>(turns.size());
}

} // namespace

BENCHMARK(BM_TurnChainVsRead)->ArgName("n")->Arg(1'000'000)->Unit(benchmark::kMillisecond);
