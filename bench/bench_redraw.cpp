// Redraw speed: a full replay on the core objects against QPainter drawing the same, already
// projected segments.

#include "bench/Programs.h"
#include "commands/Pumoliste_U.h"

#include <QImage>
#include <QLine>
#include <QPainter>
#include <QPen>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

constexpr int kWidth = 378;
constexpr int kHeight = 436;

enum Program { Sphere = 0, Walk = 1 };

std::vector<tbefehl> makeProgram(int which, std::size_t n)
{
    return which == Sphere ? sphereProgram(n) : walkProgram(n);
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

// One redraw as the window does it, minus the copy to the screen.
void redraw(tpumoliste& liste, const tpumo& view)
{
    liste.clearscreen();
    liste.aufkurs(view);
    liste.bildzeichnen();
    liste.darstellen();
}

void BM_Redraw(benchmark::State& state)
{
    const auto program
        = makeProgram(static_cast<int>(state.range(0)), static_cast<std::size_t>(state.range(1)));
    tpumoliste liste;
    fill(liste, program);
    const tpumo view = makeView();
    for (auto _ : state) {
        redraw(liste, view);
        benchmark::DoNotOptimize(liste.Bits());
    }
    state.counters["commands"] = static_cast<double>(program.size());
}

struct Segment
{
    QLine line;
    TColor colour;
};

// The projected segments of the replay, as a typical Qt program would hand them to QPainter.
std::vector<Segment> projectSegments(const std::vector<tbefehl>& program)
{
    tpumo t;
    t.SetSize(kWidth, kHeight);
    t.clearscreen();
    t.aufkurs(makeView());
    std::vector<Segment> segments;
    segments.reserve(program.size());
    for (const tbefehl& b : program) {
        t.stift_ab = b.stift;
        const TPoint from = t.Canvas().PenPos();
        switch (b.befehl) {
        case 1:
            t.vw(b.wert);
            break;
        case 2:
            t.rw(b.wert);
            break;
        case 3:
            t.re(b.wert);
            break;
        case 4:
            t.li(b.wert);
            break;
        case 5:
            t.kvo(b.wert);
            break;
        case 6:
            t.khi(b.wert);
            break;
        case 7:
            t.nre(b.wert);
            break;
        case 8:
            t.nli(b.wert);
            break;
        default:
            break;
        }
        if ((b.befehl == 1 || b.befehl == 2) && b.stift) {
            const TPoint to = t.Canvas().PenPos();
            segments.push_back({ QLine(from.x, from.y, to.x, to.y), b.farbe });
        }
    }
    return segments;
}

QColor toQColor(TColor c)
{
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

void BM_QPainterLines(benchmark::State& state)
{
    const auto program
        = makeProgram(static_cast<int>(state.range(0)), static_cast<std::size_t>(state.range(1)));
    const auto segments = projectSegments(program);
    // Runs of one colour become one drawLines call each.
    std::vector<QLine> lines;
    std::vector<std::pair<std::size_t, TColor>> runs; // end index, colour
    for (std::size_t i = 0; i < segments.size(); ++i) {
        lines.push_back(segments[i].line);
        if (i + 1 == segments.size() || segments[i + 1].colour != segments[i].colour) {
            runs.emplace_back(i + 1, segments[i].colour);
        }
    }
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, false);
        std::size_t begin = 0;
        for (const auto& [end, colour] : runs) {
            QPen pen(toQColor(colour));
            pen.setWidth(1);
            pen.setCosmetic(true);
            painter.setPen(pen);
            painter.drawLines(lines.data() + begin, static_cast<int>(end - begin));
            begin = end;
        }
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["segments"] = static_cast<double>(segments.size());
}

void programSizes(benchmark::internal::Benchmark* b)
{
    for (int program : { Sphere, Walk }) {
        for (int n : { 10'000, 100'000, 1'000'000 }) {
            b->Args({ program, n });
        }
    }
    b->ArgNames({ "program", "n" }); // program 0 is "sphere", 1 is "walk"
    b->Unit(benchmark::kMillisecond);
}

} // namespace

BENCHMARK(BM_Redraw)->Apply(programSizes);
BENCHMARK(BM_QPainterLines)->Apply(programSizes);
