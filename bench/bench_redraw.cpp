// Redraw speed: a full replay on the core objects against QPainter drawing the same, already
// projected segments in drawing order, and against a minimal redraw of our own (a plain replay
// with plain lines, the same picture). The three alternate within every iteration, so their
// ratios are taken under the same load.

#include "bench/CpuClock.h"
#include "bench/MinimalRasteriser.h"
#include "bench/Programs.h"
#include "bench/QPainterBaseline.h"
#include "bench/Segments.h"
#include "commands/Pumoliste_U.h"
#include "engine/ListDrawing.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

constexpr int kWidth = 378;
constexpr int kHeight = 436;
// The window's drawing area at 1600 x 1000.
constexpr int kWindowWidth = 1190;
constexpr int kWindowHeight = 920;

std::vector<tbefehl> makeProgram(std::int64_t which, std::size_t n)
{
    return kPrograms[static_cast<std::size_t>(which)].make(n);
}

// The view the benchmarks draw under: turned by (30, 20, 10) as one Zeichnen call would.
tpumo makeView()
{
    tpumo view;
    view.xrotieren(30);
    view.yrotieren(20);
    view.zrotieren(10);
    return view;
}

void fill(tpumoliste& liste, const std::vector<tbefehl>& program)
{
    liste.SetSize(kWidth, kHeight);
    liste.farben(liste.vg, liste.hg, tpumoliste::inversfarbe(liste.hg));
    liste.groesse = 10;
    for (const tbefehl& b : program) {
        liste.anfuegen(b);
    }
}

// The window's redraw whenever the view changes: every command replayed, the turns from the
// engine's cache and tape. Nothing is kept, so every redraw replays in full.
ReplayEngine::Settings fullReplays()
{
    ReplayEngine::Settings settings;
    settings.keepPictures = false;
    return settings;
}

// The projected segments of the replay, as a typical Qt program would hand them to QPainter:
// the lines of the drawing only, without the glyph, recorded from a replay of the list itself.
std::vector<Segment> projectSegments(tpumoliste& liste, const tpumo& view)
{
    SegmentRecorder recorder;
    liste.Canvas().SetLineObserver(&recorder);
    liste.clearscreen();
    liste.aufkurs(view);
    liste.bildzeichnen();
    liste.Canvas().SetLineObserver(nullptr);
    return recorder.take();
}

void BM_Redraw(benchmark::State& state)
{
    const auto program = makeProgram(state.range(0), static_cast<std::size_t>(state.range(1)));
    tpumoliste liste;
    fill(liste, program);
    tpumo view = makeView();
    const std::vector<Segment> segments = projectSegments(liste, view);
    QPainterBaseline qpainter(kWidth, kHeight, segments);
    MinimalRasteriser minimal(kWidth, kHeight, segments);
    ListDrawing drawing(view, liste, fullReplays());

    // Once untimed: the first redraw fills the turn tape and touches its memory for the first
    // time; the comparison is about redrawing again, as a change of view does.
    drawing.redraw(0, 0, 0);
    qpainter.draw(clWhite);
    const MinimalRasteriser::Scene scene { &program,           view,
                                           liste.projection(), liste.hg,
                                           liste.symbolfarbe,  liste.groesse,
                                           liste.sichtbar };
    minimal.redraw(scene);
    const bool samePicture
        = std::equal(minimal.pixels().begin(), minimal.pixels().end(), liste.Bits());

    PhaseClock redrawClock;
    PhaseClock qpainterClock;
    PhaseClock minimalClock;
    for (auto _ : state) {
        redrawClock.run([&] {
            drawing.redraw(0, 0, 0);
            benchmark::DoNotOptimize(liste.Bits());
        });
        qpainterClock.run([&] { qpainter.draw(clWhite); });
        minimalClock.run([&] {
            minimal.redraw(scene);
            benchmark::DoNotOptimize(minimal.pixels().data());
        });
    }
    const auto perIteration = benchmark::Counter::kAvgIterations;
    state.counters["redraw_cpu_ms"] = benchmark::Counter(redrawClock.milliseconds(), perIteration);
    state.counters["qpainter_cpu_ms"]
        = benchmark::Counter(qpainterClock.milliseconds(), perIteration);
    state.counters["minimal_cpu_ms"]
        = benchmark::Counter(minimalClock.milliseconds(), perIteration);
    state.counters["ratio"] = redrawClock.milliseconds() / qpainterClock.milliseconds();
    state.counters["minimal_ratio"] = redrawClock.milliseconds() / minimalClock.milliseconds();
    state.counters["segments"] = static_cast<double>(qpainter.segmentCount());
    state.counters["minimal_same_picture"] = samePicture ? 1 : 0;
}

void programSizes(benchmark::internal::Benchmark* b)
{
    for (std::int64_t program = 0; program < static_cast<std::int64_t>(kPrograms.size());
         ++program) {
        for (std::int64_t n : { 100'000, 1'000'000 }) {
            b->Args({ program, n });
        }
    }
    // program: 0 sphere, 1 walk, 2 walk1, 3 farwalk, 4 huge, 5 spiral, 6 stars, 7 distinct
    // (bench/Programs.h)
    b->ArgNames({ "program", "n" });
    b->Unit(benchmark::kMillisecond);
}

// The most that drawing the pixels in parallel could save: the same redraw (a turn of the view,
// every command replayed) on the window's picture and on a picture of one pixel, where every
// line misses and only the replay's turns, moves, projections and line tests remain. The replay
// is one sequential pass (its order is the picture), so with the pixels drawn on any number of
// other threads the redraw's wall time cannot fall below the second.
void BM_RedrawWithoutPixels(benchmark::State& state)
{
    const auto program = makeProgram(state.range(0), static_cast<std::size_t>(state.range(1)));
    tpumoliste window;
    tpumoliste dot;
    fill(window, program);
    fill(dot, program);
    window.SetSize(kWindowWidth, kWindowHeight);
    dot.SetSize(1, 1);
    tpumo windowView = makeView();
    tpumo dotView = makeView();
    ListDrawing windowDrawing(windowView, window, fullReplays());
    ListDrawing dotDrawing(dotView, dot, fullReplays());
    windowDrawing.redraw(0, 0, 0);
    dotDrawing.redraw(0, 0, 0);

    PhaseClock windowClock;
    PhaseClock dotClock;
    int direction = 1;
    for (auto _ : state) {
        windowClock.run([&] {
            windowDrawing.redraw(direction, 0, 0);
            benchmark::DoNotOptimize(window.Bits());
        });
        dotClock.run([&] {
            dotDrawing.redraw(direction, 0, 0);
            benchmark::DoNotOptimize(dot.Bits());
        });
        direction = -direction;
    }
    const auto perIteration = benchmark::Counter::kAvgIterations;
    state.counters["window_cpu_ms"] = benchmark::Counter(windowClock.milliseconds(), perIteration);
    state.counters["no_pixels_cpu_ms"] = benchmark::Counter(dotClock.milliseconds(), perIteration);
    state.counters["no_pixels_share"] = dotClock.milliseconds() / windowClock.milliseconds();
}

void withoutPixelsSizes(benchmark::internal::Benchmark* b)
{
    for (std::int64_t program = 0; program < static_cast<std::int64_t>(kPrograms.size()); ++program)
        b->Args({ program, 1'000'000 });
    b->Args({ 1, 10'000'000 });
    b->ArgNames({ "program", "n" });
    b->Unit(benchmark::kMillisecond);
}

} // namespace

BENCHMARK(BM_Redraw)->Apply(programSizes);
BENCHMARK(BM_RedrawWithoutPixels)->Apply(withoutPixelsSizes);
