// Command file speed against a plain read of the same bytes, and the memory a command costs.

#include "bench/OpenOnce.h"
#include "bench/Programs.h"
#include "bench/RawRead.h"
#include "commands/Pumoliste_U.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

std::string benchFile(std::size_t n)
{
    const char* tmp = std::getenv("TMPDIR");
    return std::string(tmp ? tmp : "/tmp") + "/zoz-bench-" + std::to_string(n) + ".pmo";
}

// Writes the file once per size with the program's own writer.
const std::string& preparedFile(std::size_t n)
{
    static std::vector<std::pair<std::size_t, std::string>> files;
    for (const auto& [size, name] : files) {
        if (size == n) {
            return name;
        }
    }
    tpumoliste liste;
    for (const tbefehl& b : walkProgram(n)) {
        liste.anfuegen(b);
    }
    liste.dateiname = benchFile(n);
    liste.speichern();
    files.emplace_back(n, liste.dateiname);
    return files.back().second;
}

void BM_Open(benchmark::State& state)
{
    const auto n = static_cast<std::size_t>(state.range(0));
    const std::string& name = preparedFile(n);
    for (auto _ : state) {
        tpumoliste liste;
        liste.dateiname = name;
        liste.oeffnen();
        benchmark::DoNotOptimize(liste.count());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * n * 24));
}

void BM_Save(benchmark::State& state)
{
    const auto n = static_cast<std::size_t>(state.range(0));
    tpumoliste liste;
    for (const tbefehl& b : walkProgram(n)) {
        liste.anfuegen(b);
    }
    liste.dateiname = benchFile(n) + ".saved";
    for (auto _ : state) {
        liste.speichern();
    }
    std::remove(liste.dateiname.c_str());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * n * 24));
}

// The baseline of opening: only the file's bytes, read into a buffer that is kept from one
// iteration to the next, so no page of it is touched for the first time.
void BM_RawRead(benchmark::State& state)
{
    const auto n = static_cast<std::size_t>(state.range(0));
    const std::string& name = preparedFile(n);
    std::vector<char> bytes(n * 24);
    for (auto _ : state) {
        readInto(name, bytes);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * n * 24));
}

void writeAll(int fd, const std::vector<char>& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (put <= 0) {
            break;
        }
        done += static_cast<std::size_t>(put);
    }
}

// The baseline of saving, with the durability of a save: the same number of bytes written to a
// new file, flushed, renamed over the old one, and the folder flushed.
void BM_RawWrite(benchmark::State& state)
{
    const auto n = static_cast<std::size_t>(state.range(0));
    const std::string name = benchFile(n) + ".raw";
    const std::string temp = name + ".tmp";
    const std::string folder = name.substr(0, name.find_last_of('/') + 1);
    const std::vector<char> bytes(n * 24, 'x');
    for (auto _ : state) {
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        writeAll(fd, bytes);
        ::fsync(fd);
        ::close(fd);
        ::rename(temp.c_str(), name.c_str());
        const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::fsync(dir);
        ::close(dir);
    }
    std::remove(name.c_str());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * n * 24));
}

// Opening in a process of its own, as a user does: the store's first-touch page faults are part
// of the cost there, while a benchmark loop reuses memory that is already mapped. The child
// measures only the opening (see bench_main.cpp).
void BM_OpenFreshProcess(benchmark::State& state)
{
    const auto n = static_cast<std::size_t>(state.range(0));
    const std::string& name = preparedFile(n);
    OpenOnceFigures total {};
    for (auto _ : state) {
        const OpenOnceFigures figures = openInFreshProcess(name);
        total.pageFaults += figures.pageFaults;
        total.cpuNanoseconds += figures.cpuNanoseconds;
    }
    const auto perIteration = benchmark::Counter::kAvgIterations;
    state.counters["page_faults"]
        = benchmark::Counter(static_cast<double>(total.pageFaults), perIteration);
    state.counters["open_cpu_ms"]
        = benchmark::Counter(static_cast<double>(total.cpuNanoseconds) / 1e6, perIteration);
}

long residentBytes()
{
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

// Resident growth per command while a list of n commands is built up.
void BM_MemoryPerCommand(benchmark::State& state)
{
    const auto n = static_cast<std::size_t>(state.range(0));
    const auto program = walkProgram(n);
    double perCommand = 0;
    for (auto _ : state) {
        const long before = residentBytes();
        auto liste = std::make_unique<tpumoliste>();
        for (const tbefehl& b : program) {
            liste->anfuegen(b);
        }
        const long after = residentBytes();
        perCommand = static_cast<double>(after - before) / static_cast<double>(n);
        benchmark::DoNotOptimize(liste->count());
    }
    state.counters["bytes_per_command"] = perCommand;
}

void fileSizes(benchmark::internal::Benchmark* b)
{
    b->ArgName("n")->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
}

} // namespace

BENCHMARK(BM_Open)->Apply(fileSizes);
BENCHMARK(BM_Save)->Apply(fileSizes);
BENCHMARK(BM_RawRead)->Apply(fileSizes);
BENCHMARK(BM_RawWrite)->Apply(fileSizes);
BENCHMARK(BM_OpenFreshProcess)
    ->ArgName("n")
    ->Arg(1'000'000)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemoryPerCommand)
    ->Arg(1'000'000)
    ->ArgName("n")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
