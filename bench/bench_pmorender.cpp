// pmo-render against a plain read of the same file: the read, a PNG and an SVG alternate within
// every iteration, so their ratios are taken under the same load.

#include "bench/CpuClock.h"
#include "bench/Programs.h"
#include "bench/RawRead.h"
#include "files/CommandFileReader.h"
#include "commands/Pumoliste_U.h"
#include "tools/PmoRender.h"
#include "tools/RenderOptions.h"
#include "writers/DrawPicture.h"
#include "writers/PngStream.h"
#include "writers/SvgWriter.h"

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

// The drawing's records straight from the file, in blocks of blockRecords.
RecordSource fileRecords(const std::string& input, std::size_t blockRecords)
{
    return [input, blockRecords](const RecordSink& take) {
        CommandFileReader(input, blockRecords).read(take);
    };
}

// Where a streamed PNG's and SVG's time goes: reading and decoding the file alone, the drawing
// that reads, decodes and redraws (the redraw's share is the difference), the PNG's encoding,
// and the streamed drawing that also makes the SVG text (without writing it anywhere). The same
// redraw from a list loaded beforehand shows what reading piece by piece costs the redraw.
void BM_PmoRenderPhases(benchmark::State& state)
{
    const auto n = static_cast<std::size_t>(state.range(0));
    const std::string input = writeWalkFile(n);
    RenderOptions options;
    options.inputs = { input };
    const RecordSource records = fileRecords(input, kStreamedBlockRecords);
    tpumoliste loaded;
    if (!loadCommandFile(input, loaded).empty()) {
        throw std::runtime_error("cannot read " + input);
    }

    PhaseClock readClock;
    PhaseClock streamedClock;
    PhaseClock encodeClock;
    PhaseClock svgClock;
    PhaseClock listClock;
    std::size_t pngBytes = 0;
    std::size_t svgBytes = 0;
    for (auto _ : state) {
        readClock.run([&] {
            records([](const tbefehl* piece, std::size_t) { benchmark::DoNotOptimize(piece); });
        });
        tpumoliste liste;
        streamedClock.run([&] { drawStreamedPicture(liste, options, records); });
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
            tpumoliste svgListe;
            drawStreamedPicture(svgListe, options, records, RedrawObservers { &svg, nullptr });
            svg.finish();
            svgBytes = discard.count();
        });
        listClock.run([&] { drawPicture(loaded, options); });
    }
    std::remove(input.c_str());
    const auto perIteration = benchmark::Counter::kAvgIterations;
    state.counters["read_decode_cpu_ms"]
        = benchmark::Counter(readClock.milliseconds(), perIteration);
    state.counters["streamed_draw_cpu_ms"]
        = benchmark::Counter(streamedClock.milliseconds(), perIteration);
    state.counters["encode_cpu_ms"] = benchmark::Counter(encodeClock.milliseconds(), perIteration);
    state.counters["svg_draw_cpu_ms"] = benchmark::Counter(svgClock.milliseconds(), perIteration);
    state.counters["list_draw_cpu_ms"] = benchmark::Counter(listClock.milliseconds(), perIteration);
    state.counters["png_bytes"] = static_cast<double>(pngBytes);
    state.counters["svg_bytes"] = static_cast<double>(svgBytes);
}

// The block size of a streamed read: the PNG's drawing straight from the file (reading,
// decoding, redraw) against the plain read, for blocks of range(1) records.
void BM_PmoRenderBlockSize(benchmark::State& state)
{
    const auto n = static_cast<std::size_t>(state.range(0));
    const auto blockRecords = static_cast<std::size_t>(state.range(1));
    const std::string input = writeWalkFile(n);
    RenderOptions options;
    options.inputs = { input };
    const RecordSource records = fileRecords(input, blockRecords);
    std::vector<char> bytes(n * 24);
    readInto(input, bytes);

    PhaseClock readClock;
    PhaseClock decodeClock;
    PhaseClock drawClock;
    for (auto _ : state) {
        readClock.run([&] { readInto(input, bytes); });
        decodeClock.run([&] {
            records([](const tbefehl* piece, std::size_t) { benchmark::DoNotOptimize(piece); });
        });
        tpumoliste liste;
        drawClock.run([&] { drawStreamedPicture(liste, options, records); });
    }
    std::remove(input.c_str());
    const auto perIteration = benchmark::Counter::kAvgIterations;
    state.counters["block_kib"] = static_cast<double>(blockRecords * 24) / 1024;
    state.counters["read_decode_cpu_ms"]
        = benchmark::Counter(decodeClock.milliseconds(), perIteration);
    state.counters["streamed_draw_cpu_ms"]
        = benchmark::Counter(drawClock.milliseconds(), perIteration);
    state.counters["read_decode_ratio"] = decodeClock.milliseconds() / readClock.milliseconds();
    state.counters["draw_ratio"] = drawClock.milliseconds() / readClock.milliseconds();
}

} // namespace

BENCHMARK(BM_PmoRenderVsRead)->ArgName("n")->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PmoRenderPhases)->ArgName("n")->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PmoRenderBlockSize)
    ->ArgNames({ "n", "block" })
    ->ArgsProduct({ { 1'000'000 }, { 1024, 2048, 4096, 8192, 16384, 43690 } })
    ->Unit(benchmark::kMillisecond);
