// The least any replay of the walk can cost: its turns alone, each waiting for the one before,
// with the axes in registers and every cosine and sine computed beforehand, against the plain
// read of a file of the walk's size in the same run. Drawing the walk from its file has to read
// the file and make these turns (and far more), so it cannot take less than read + chain.

#include "bench/CpuClock.h"
#include "bench/Programs.h"
#include "bench/RawRead.h"
#include "bench/TurnChain.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

void BM_TurnChainVsRead(benchmark::State& state)
{
    const auto n = static_cast<std::size_t>(state.range(0));
    const TurnChain turns(walkProgram(n));
    const char* tmp = std::getenv("TMPDIR");
    const std::string path = std::string(tmp ? tmp : "/tmp") + "/zoz-bench-turn-chain.pmo";
    std::vector<char> bytes(n * 24);
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<long>(bytes.size()));
    readInto(path, bytes);

    PhaseClock readClock;
    PhaseClock chainClock;
    for (auto _ : state) {
        readClock.run([&] { readInto(path, bytes); });
        chainClock.run([&] { turns.run(); });
    }
    std::remove(path.c_str());
    const auto perIteration = benchmark::Counter::kAvgIterations;
    state.counters["read_cpu_ms"] = benchmark::Counter(readClock.milliseconds(), perIteration);
    state.counters["chain_cpu_ms"] = benchmark::Counter(chainClock.milliseconds(), perIteration);
    state.counters["chain_ratio"] = chainClock.milliseconds() / readClock.milliseconds();
    state.counters["turns"] = static_cast<double>(turns.turns());
}

} // namespace

BENCHMARK(BM_TurnChainVsRead)->ArgName("n")->Arg(1'000'000)->Unit(benchmark::kMillisecond);
