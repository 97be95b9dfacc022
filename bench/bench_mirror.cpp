// The list's mirror file: one appended and one taken-back command with ten and with a million
// commands already kept. Both must cost the same: one write of 24 bytes, one ftruncate.

#include "bench/CpuClock.h"
#include "commands/CommandStore.h"
#include "files/ListMirror.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace {

// Fills a list with n commands and lets the mirror take them in untimed; each iteration then
// appends one command and takes it back, with a clock of its own for each half, so the list is n
// long again whenever an iteration starts.
void BM_MirrorAppendUndo(benchmark::State& state)
{
    // mkdtemp overwrites the six X in place, so the path has to be a writable string.
    std::string folder = (std::filesystem::temp_directory_path() / "zoz-mirror-XXXXXX").string();
    if (::mkdtemp(folder.data()) == nullptr) {
        state.SkipWithError("no scratch folder");
        return;
    }
    const auto n = static_cast<std::size_t>(state.range(0));
    CommandStore list;
    // Codes run 1 to 8 and values 0 to 359, both wrapping: i = 8 gives code 1 with value 8.
    for (std::size_t i = 0; i < n; ++i)
        list.push_back(tbefehl { static_cast<std::uint8_t>(1 + i % 8), double(i % 360), 0, true });
    {
        // The inner scope destroys the mirror before its folder is removed.
        ListMirror mirror(folder);
        mirror.follow(list);
        PhaseClock appendClock;
        PhaseClock undoClock;
        for (auto _ : state) {
            list.push_back(tbefehl { 1, 20.0, 0xFF, true });
            appendClock.run([&] { mirror.follow(list); });
            list.pop_back();
            undoClock.run([&] { mirror.follow(list); });
        }
        if (mirror.count() != n || !mirror.keeping())
            state.SkipWithError("the mirror lost the list");
        const auto perIteration = benchmark::Counter::kAvgIterations;
        // Milliseconds times 1000, averaged over the iterations: 5 ms in 1000 iterations shows as
        // 5.
        state.counters["append_cpu_us"]
            = benchmark::Counter(appendClock.milliseconds() * 1000, perIteration);
        state.counters["undo_cpu_us"]
            = benchmark::Counter(undoClock.milliseconds() * 1000, perIteration);
        mirror.leave();
    }
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}

} // namespace

BENCHMARK(BM_MirrorAppendUndo)
    ->ArgName("n")
    ->Arg(10)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMicrosecond);
