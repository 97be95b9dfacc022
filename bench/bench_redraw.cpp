// Redraw speed: a full replay on the core objects against QPainter drawing the same, already
// projected segments in drawing order, one pen per run of one colour. The two alternate within
// every iteration, so their ratio is taken under the same load.

#include "bench/CpuClock.h"
#include "bench/Programs.h"
#include "commands/ListDrawing.h"
#include "commands/Pumoliste_U.h"
#include "platform/LineObserver.h"

#include <QImage>
#include <QLine>
#include <QPainter>
#include <QPen>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace {

constexpr int kWidth = 378;
constexpr int kHeight = 436;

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

struct Segment
{
    QLine line;
    TColor colour;
};

// Collects the lines of a replay as the canvas draws them, in drawing order and pen colour.
class SegmentRecorder : public LineObserver
{
public:
    void lineDrawn(TPoint from, TPoint to, TColor colour) override
    {
        segments_.push_back({ QLine(from.x, from.y, to.x, to.y), colour });
    }

    std::vector<Segment> take() { return std::move(segments_); }

private:
    std::vector<Segment> segments_;
};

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

QColor toQColor(TColor c)
{
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

// QPainter with the segments in drawing order, one drawLines call and one pen per colour run.
class QPainterBaseline
{
public:
    explicit QPainterBaseline(const std::vector<Segment>& segments)
        : image_(kWidth, kHeight, QImage::Format_RGB32)
    {
        for (std::size_t i = 0; i < segments.size(); ++i) {
            lines_.push_back(segments[i].line);
            if (i + 1 == segments.size() || segments[i + 1].colour != segments[i].colour) {
                runs_.push_back({ i + 1, segments[i].colour });
            }
        }
    }

    void draw()
    {
        image_.fill(Qt::white);
        QPainter painter(&image_);
        painter.setRenderHint(QPainter::Antialiasing, false);
        std::size_t begin = 0;
        for (const Run& run : runs_) {
            QPen pen(toQColor(run.colour));
            pen.setWidth(1);
            pen.setCosmetic(true);
            painter.setPen(pen);
            painter.drawLines(lines_.data() + begin, static_cast<int>(run.end - begin));
            begin = run.end;
        }
        painter.end();
        benchmark::DoNotOptimize(image_.constBits());
    }

    std::size_t segmentCount() const { return lines_.size(); }

private:
    struct Run
    {
        std::size_t end;
        TColor colour;
    };
    QImage image_;
    std::vector<QLine> lines_;
    std::vector<Run> runs_;
};

void BM_Redraw(benchmark::State& state)
{
    const auto program = makeProgram(state.range(0), static_cast<std::size_t>(state.range(1)));
    tpumoliste liste;
    fill(liste, program);
    tpumo view = makeView();
    QPainterBaseline qpainter(projectSegments(liste, view));
    ListDrawing drawing(view, liste, fullReplays());

    // Once untimed: the first redraw fills the turn tape and touches its memory for the first
    // time; the comparison is about redrawing again, as a change of view does.
    drawing.redraw(0, 0, 0);
    qpainter.draw();

    PhaseClock redrawClock;
    PhaseClock qpainterClock;
    for (auto _ : state) {
        redrawClock.run([&] {
            drawing.redraw(0, 0, 0);
            benchmark::DoNotOptimize(liste.Bits());
        });
        qpainterClock.run([&] { qpainter.draw(); });
    }
    const auto perIteration = benchmark::Counter::kAvgIterations;
    state.counters["redraw_cpu_ms"] = benchmark::Counter(redrawClock.milliseconds(), perIteration);
    state.counters["qpainter_cpu_ms"]
        = benchmark::Counter(qpainterClock.milliseconds(), perIteration);
    state.counters["ratio"] = redrawClock.milliseconds() / qpainterClock.milliseconds();
    state.counters["segments"] = static_cast<double>(qpainter.segmentCount());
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

} // namespace

BENCHMARK(BM_Redraw)->Apply(programSizes);
