// The window's own path at the size a pupil sees: from the event (a scroll step, a Ctrl+wheel
// zoom, a drag of the picture, "Ausführen", "Rückgängig") through the redraw to the picture the
// drawing area paints, in a window whose drawing area is 1190 x 920 (a 1600 x 1000 window), at
// the screen's device pixel ratio (run with QT_SCALE_FACTOR=2 for a high-density screen). Beside
// it, in the same iterations: the same scroll step in a window of the default size; the minimal
// rasteriser of our own redrawing the same picture (a plain replay, its plain lines), and its
// lines alone and QPainter on the segments of the picture painted. The process's CPU time is
// taken (the drawing threads' included), and the wall time beside it; for the scroll step also
// the part of it that threads other than the window's spent.

#include "bench/CpuClock.h"
#include "bench/MinimalRasteriser.h"
#include "bench/Programs.h"
#include "bench/QPainterBaseline.h"
#include "bench/Segments.h"
#include "bench/SilentDialogs.h"
#include "bench/TurnChain.h"
#include "engine/Redraw.h"
#include "ui/TPaintBox.h"
#include "ui/Vezodoziri3_U.h"

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRadioButton>
#include <QScrollBar>
#include <QWheelEvent>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// The drawing area of a 1600 x 1000 window.
constexpr QSize kWindowPicture(1190, 920);

class BenchWindow
{
public:
    BenchWindow(const std::vector<tbefehl>& program, QSize picture)
        : form(std::make_unique<SilentDialogs>())
    {
        for (const tbefehl& b : program)
            form.pumoliste.anfuegen(b);
        form.TabAusgabe(form.StringGrid1);
        form.show();
        // The anchors give the drawing area every pixel the window grows by.
        for (int i = 0; i < 3 && form.PaintBox1->size() != picture; ++i) {
            form.resize(form.size() + picture - form.PaintBox1->size());
            QApplication::processEvents();
        }
        form.Zeichnen(30, 20, 10); // the view of the redraw benchmark
        // What the window system still has to deliver after showing and resizing (the first
        // painting of the whole window among it) is delivered now, not in the first timed step.
        QApplication::processEvents();
        paint();
    }

    // What the window shows after an event: what it marked for repainting (all of the drawing
    // area after a redraw of the whole picture, the changed rectangle after "Ausführen" or
    // "Rückgängig") painted and flushed now, as the window's next update does.
    void paint() { QCoreApplication::sendPostedEvents(&form, QEvent::UpdateRequest); }

    void scroll(int direction)
    {
        form.ScrollBar2->triggerAction(direction > 0 ? QAbstractSlider::SliderSingleStepAdd
                                                     : QAbstractSlider::SliderSingleStepSub);
        paint();
    }

    void zoom(int notches)
    {
        const QPointF at(form.PaintBox1->width() / 2.0, form.PaintBox1->height() / 2.0);
        QWheelEvent wheel(at, form.PaintBox1->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches),
                          Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(form.PaintBox1, &wheel);
        paint();
    }

    void pan(QPoint by)
    {
        const QPointF from(form.PaintBox1->width() / 2.0, form.PaintBox1->height() / 2.0);
        const QPointF to = from + QPointF(by);
        QMouseEvent press(QEvent::MouseButtonPress, from, form.PaintBox1->mapToGlobal(from),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QMouseEvent move(QEvent::MouseMove, to, form.PaintBox1->mapToGlobal(to), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, to, form.PaintBox1->mapToGlobal(to),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(form.PaintBox1, &press);
        QApplication::sendEvent(form.PaintBox1, &move);
        QApplication::sendEvent(form.PaintBox1, &release);
        paint();
    }

    double ratio() const { return form.PaintBox1->devicePixelRatioF(); }

    // The picture the drawing area paints, drawn aside with its segments recorded: at ratio 1
    // the list's picture, above it the sharper picture the window paints instead (the same
    // settings as DrawingDocument's device picture).
    tpumoliste shownPicture(SegmentRecorder& recorder) const
    {
        tpumoliste shown = form.pumoliste;
        const double r = ratio();
        if (r != 1) {
            const int w = shown.Width(), h = shown.Height();
            const int width = static_cast<int>(std::lround(w * r));
            const int height = static_cast<int>(std::lround(h * r));
            const ViewZoom zoom = shown.zoom;
            shown.SetSize(width, height);
            shown.zoom.scale = zoom.scale * r;
            shown.zoom.shiftX = (w / 2 + zoom.shiftX) * r - width / 2;
            shown.zoom.shiftY = (h / 2 + zoom.shiftY) * r - height / 2;
            shown.groesse *= r;
        }
        tpumo view = form.pumo;
        RedrawObservers observers;
        observers.lines = &recorder;
        redraw(view, shown, 0, 0, 0, observers);
        return shown;
    }

    TForm1 form;
};

std::vector<tbefehl> programOf(const benchmark::State& state)
{
    return kPrograms[static_cast<std::size_t>(state.range(0))].make(
        static_cast<std::size_t>(state.range(1)));
}

void report(benchmark::State& state, const char* name, const ProcessPhaseClock& clock)
{
    const auto perIteration = benchmark::Counter::kAvgIterations;
    state.counters[std::string(name) + "_cpu_ms"]
        = benchmark::Counter(clock.cpuMilliseconds(), perIteration);
    state.counters[std::string(name) + "_wall_ms"]
        = benchmark::Counter(clock.wallMilliseconds(), perIteration);
}

// A scroll step, a zoom step and a drag in the window, the scroll step in a window of the
// default size, and the two baselines on the painted picture's segments.
void BM_Window(benchmark::State& state)
{
    const std::vector<tbefehl> program = programOf(state);
    BenchWindow big(program, kWindowPicture);
    BenchWindow small(program, QSize(kPictureWidth, kPictureHeight));

    SegmentRecorder recorder;
    const tpumoliste shown = big.shownPicture(recorder);
    const std::vector<Segment> segments = recorder.take();
    const TColor background = big.form.pumoliste.hg;
    MinimalRasteriser minimal(shown.Width(), shown.Height(), segments);
    QPainterBaseline qpainter(shown.Width(), shown.Height(), segments);
    const MinimalRasteriser::Scene scene { &program,      big.form.pumo,     shown.projection(),
                                           background,    shown.symbolfarbe, shown.groesse,
                                           shown.sichtbar };
    minimal.redraw(scene);
    const bool samePicture = std::memcmp(minimal.pixels().data(), shown.Bits(),
                                         minimal.pixels().size() * sizeof(std::uint32_t))
        == 0;
    minimal.draw(background);
    qpainter.draw(background);

    // The scroll step's CPU on the window's own thread, so that what other threads spend on it
    // shows apart.
    PhaseClock scrollOwnClock;
    ProcessPhaseClock scrollClock, smallScrollClock, zoomClock, panClock, minimalClock, linesClock,
        qpainterClock;
    int direction = 1;
    for (auto _ : state) {
        scrollClock.run([&] { scrollOwnClock.run([&] { big.scroll(direction); }); });
        smallScrollClock.run([&] { small.scroll(direction); });
        zoomClock.run([&] { big.zoom(direction); });
        panClock.run([&] { big.pan(QPoint(7, 5) * direction); });
        minimalClock.run([&] {
            minimal.redraw(scene);
            benchmark::DoNotOptimize(minimal.pixels().data());
        });
        linesClock.run([&] {
            minimal.draw(background);
            benchmark::DoNotOptimize(minimal.pixels().data());
        });
        qpainterClock.run([&] { qpainter.draw(background); });
        direction = -direction;
    }
    report(state, "scroll", scrollClock);
    state.counters["scroll_other_threads_cpu_ms"]
        = benchmark::Counter(scrollClock.cpuMilliseconds() - scrollOwnClock.milliseconds(),
                             benchmark::Counter::kAvgIterations);
    report(state, "small_scroll", smallScrollClock);
    report(state, "zoom", zoomClock);
    report(state, "pan", panClock);
    report(state, "minimal", minimalClock);
    report(state, "minimal_lines", linesClock);
    report(state, "qpainter", qpainterClock);
    state.counters["scroll_per_small"]
        = scrollClock.cpuMilliseconds() / smallScrollClock.cpuMilliseconds();
    state.counters["scroll_per_minimal"]
        = scrollClock.cpuMilliseconds() / minimalClock.cpuMilliseconds();
    state.counters["scroll_per_qpainter"]
        = scrollClock.cpuMilliseconds() / qpainterClock.cpuMilliseconds();
    state.counters["device_ratio"] = big.ratio();
    state.counters["picture_pixels"] = static_cast<double>(shown.Width()) * shown.Height();
    state.counters["segments"] = static_cast<double>(segments.size());
    state.counters["minimal_same_picture"] = samePicture ? 1 : 0;
}

// "Ausführen" and "Rückgängig" in the window against a scroll step of a window of its own with
// the same list: the edits find the picture kept, and a scroll step in the same window would
// replace it with the turned view's.
void BM_WindowEdits(benchmark::State& state)
{
    const std::vector<tbefehl> program = programOf(state);
    BenchWindow edited(program, kWindowPicture);
    BenchWindow turned(program, kWindowPicture);
    edited.form.RadioButton1->setChecked(true); // "vw 20"
    edited.form.Edit1->setText(QStringLiteral("20"));
    // Once untimed: the first "Ausführen" after a redraw of the whole view keeps its picture.
    edited.form.Button1Click();
    edited.paint();
    edited.form.Button2Click();
    edited.paint();

    ProcessPhaseClock appendClock, undoClock, scrollClock;
    int direction = 1;
    for (auto _ : state) {
        appendClock.run([&] {
            edited.form.Button1Click();
            edited.paint();
        });
        undoClock.run([&] {
            edited.form.Button2Click();
            edited.paint();
        });
        scrollClock.run([&] { turned.scroll(direction); });
        direction = -direction;
    }
    report(state, "append", appendClock);
    report(state, "undo", undoClock);
    report(state, "scroll", scrollClock);
    state.counters["append_ratio"] = appendClock.cpuMilliseconds() / scrollClock.cpuMilliseconds();
    state.counters["undo_ratio"] = undoClock.cpuMilliseconds() / scrollClock.cpuMilliseconds();
    state.counters["device_ratio"] = edited.ratio();
}

// One scroll step of a long walk in the window, against the walk's turn chain alone (the floor
// of any replay of it, which must run its turns one after another) in the same iterations.
void BM_WindowLongWalk(benchmark::State& state)
{
    const std::vector<tbefehl> program = walkProgram(static_cast<std::size_t>(state.range(0)));
    BenchWindow window(program, kWindowPicture);
    const TurnChain chain(program);
    ProcessPhaseClock scrollClock, chainClock;
    int direction = 1;
    for (auto _ : state) {
        scrollClock.run([&] { window.scroll(direction); });
        chainClock.run([&] { chain.run(); });
        direction = -direction;
    }
    report(state, "scroll", scrollClock);
    report(state, "chain", chainClock);
    state.counters["scroll_per_chain"]
        = scrollClock.wallMilliseconds() / chainClock.wallMilliseconds();
    state.counters["device_ratio"] = window.ratio();
}

void windowPrograms(benchmark::internal::Benchmark* b)
{
    for (std::int64_t program = 0; program < static_cast<std::int64_t>(kPrograms.size()); ++program)
        b->Args({ program, 1'000'000 });
    b->ArgNames({ "program", "n" });
    b->Unit(benchmark::kMillisecond);
    b->Iterations(6);
}

} // namespace

BENCHMARK(BM_Window)->Apply(windowPrograms);
BENCHMARK(BM_WindowLongWalk)
    ->ArgName("n")
    ->Arg(10'000'000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(6);
BENCHMARK(BM_WindowEdits)
    ->Args({ 0, 1'000'000 })
    ->Args({ 1, 1'000'000 })
    ->ArgNames({ "program", "n" })
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);
