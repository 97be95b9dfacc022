// pmo-render against a plain read of the same file: the read, a PNG and an SVG alternate within
// every iteration, so their ratios are taken under the same load.

#include "bench/CpuClock.h"
#include "bench/Programs.h"
#include "bench/RawRead.h"
#include "commands/Pumoliste_U.h"
#include "tools/DrawPicture.h"
#include "tools/PmoRender.h"
#include "tools/PngStream.h"
#include "tools/RenderOptions.h"
#include "tools/SvgWriter.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

namespace {

std::string tempPath(const std::string& name)
{
    const char* tmp = std::getenv("TMPDIR");
    return std::string(tmp ? tmp : "/tmp") + "/zoz-bench-render-" + name;
}

std::string writeWalkFile(std::size_t n)
{
    const std::string input = tempPath(std::to_string(n) + ".pmo");
    tpumoliste liste;
    for (const tbefehl& b : walkProgram(n)) {
        liste.anfuegen(b);
    }
    liste.dateiname = input;
    liste.speichern();
    return input;
}

// Counts whatever is written and keeps nothing: the cost of making a file's content without the
// cost of storing it.
class DiscardingBuffer : public std::streambuf
{
public:
    std::size_t count() const { return count_; }

protected:
    int_type overflow(int_type ch) override
    {
        ++count_;
        return traits_type::not_eof(ch);
    }
    std::streamsize xsputn(const char_type*, std::streamsize n) override
    {
        count_ += static_cast<std::size_t>(n);
        return n;
    }

private:
    std::size_t count_ = 0;
};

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
    const std::string input = writeWalkFile(n);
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

// Where a PNG's and an SVG's time goes: reading the file into the list, the redraw alone, the
// PNG's encoding, and the redraw that makes the SVG text (without writing it anywhere).
void BM_PmoRenderPhases(benchmark::State& state)
{
    const auto n = static_cast<std::size_t>(state.range(0));
    const std::string input = writeWalkFile(n);
    RenderOptions options;
    options.inputs = { input };

    PhaseClock loadClock;
    PhaseClock drawClock;
    PhaseClock encodeClock;
    PhaseClock svgClock;
    std::size_t pngBytes = 0;
    for (auto _ : state) {
        tpumoliste liste;
        loadClock.run([&] {
            if (!loadCommandFile(input, liste).empty()) {
                throw std::runtime_error("cannot read " + input);
            }
        });
        drawClock.run([&] { drawPicture(liste, options); });
        encodeClock.run([&] {
            DiscardingBuffer discard;
            std::ostream out(&discard);
            writePng(out, liste);
            pngBytes = discard.count();
        });
        svgClock.run([&] {
            DiscardingBuffer discard;
            std::ostream out(&discard);
            SvgWriter svg(out, options.width, options.height, options.background);
            drawPicture(liste, options, RedrawObservers { &svg, nullptr });
            svg.finish();
        });
    }
    std::remove(input.c_str());
    const auto perIteration = benchmark::Counter::kAvgIterations;
    state.counters["load_cpu_ms"] = benchmark::Counter(loadClock.milliseconds(), perIteration);
    state.counters["draw_cpu_ms"] = benchmark::Counter(drawClock.milliseconds(), perIteration);
    state.counters["encode_cpu_ms"] = benchmark::Counter(encodeClock.milliseconds(), perIteration);
    state.counters["svg_draw_cpu_ms"] = benchmark::Counter(svgClock.milliseconds(), perIteration);
    state.counters["png_bytes"] = static_cast<double>(pngBytes);
}

} // namespace

BENCHMARK(BM_PmoRenderVsRead)->ArgName("n")->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PmoRenderPhases)->ArgName("n")->Arg(1'000'000)->Unit(benchmark::kMillisecond);
