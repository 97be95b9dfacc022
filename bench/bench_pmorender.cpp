// pmo-render against a plain read of the same file: the read, a PNG and an SVG alternate within
// every iteration, so their ratios are taken under the same load.

#include "bench/CpuClock.h"
#include "bench/Programs.h"
#include "commands/Pumoliste_U.h"
#include "tools/PmoRender.h"
#include "tools/RenderOptions.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string tempPath(const std::string& name)
{
    const char* tmp = std::getenv("TMPDIR");
    return std::string(tmp ? tmp : "/tmp") + "/zoz-bench-render-" + name;
}

void readInto(const std::string& path, std::vector<char>& bytes)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t got = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (got <= 0) {
            break;
        }
        done += static_cast<std::size_t>(got);
    }
    ::close(fd);
    benchmark::DoNotOptimize(bytes.data());
}

void render(const std::string& input, OutputFormat format, const std::string& output)
{
    RenderOptions options;
    options.inputs = { input };
    options.output = output;
    options.format = format;
    std::ostringstream out;
    std::ostringstream err;
    if (runPmoRender(options, out, err) != kExitSuccess) {
        throw std::runtime_error("pmo-render failed: " + err.str());
    }
}

void BM_PmoRenderVsRead(benchmark::State& state)
{
    const auto n = static_cast<std::size_t>(state.range(0));
    const std::string input = tempPath(std::to_string(n) + ".pmo");
    {
        tpumoliste liste;
        for (const tbefehl& b : walkProgram(n)) {
            liste.anfuegen(b);
        }
        liste.dateiname = input;
        liste.speichern();
    }
    const std::string png = tempPath("out.png");
    const std::string svg = tempPath("out.svg");
    std::vector<char> bytes(n * 24);
    readInto(input, bytes);

    PhaseClock readClock;
    PhaseClock pngClock;
    PhaseClock svgClock;
    for (auto _ : state) {
        readClock.run([&] { readInto(input, bytes); });
        pngClock.run([&] { render(input, OutputFormat::png, png); });
        svgClock.run([&] { render(input, OutputFormat::svg, svg); });
    }
    std::remove(input.c_str());
    std::remove(png.c_str());
    std::remove(svg.c_str());
    const auto perIteration = benchmark::Counter::kAvgIterations;
    state.counters["read_cpu_ms"] = benchmark::Counter(readClock.milliseconds(), perIteration);
    state.counters["png_cpu_ms"] = benchmark::Counter(pngClock.milliseconds(), perIteration);
    state.counters["svg_cpu_ms"] = benchmark::Counter(svgClock.milliseconds(), perIteration);
    state.counters["png_ratio"] = pngClock.milliseconds() / readClock.milliseconds();
    state.counters["svg_ratio"] = svgClock.milliseconds() / readClock.milliseconds();
}

} // namespace

BENCHMARK(BM_PmoRenderVsRead)->ArgName("n")->Arg(1'000'000)->Unit(benchmark::kMillisecond);
