// The window's "Ausführen" and "Rückgängig" with many commands already in the list, against a
// full redraw of the same list. The three alternate within every iteration, so their ratios are
// taken under the same load.

#include "bench/CpuClock.h"
#include "bench/Programs.h"
#include "bench/SilentDialogs.h"
#include "ui/Vezodoziri3_U.h"

#include <QLineEdit>
#include <QRadioButton>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

void fillForm(TForm1& form, std::size_t n)
{
    for (const tbefehl& b : sphereProgram(n)) {
        form.pumoliste.anfuegen(b);
    }
    form.TabAusgabe(form.StringGrid1);
    form.Zeichnen(30, 20, 10); // the same view as the redraw benchmark
}

void BM_AppendUndoRedraw(benchmark::State& state)
{
    const auto n = static_cast<std::size_t>(state.range(0));
    TForm1 form(std::make_unique<SilentDialogs>());
    fillForm(form, n);
    // The full redraws run in a window of their own: a window keeps what it drew for the next
    // edit, and a redraw in the same window would replace that with the turned view's picture.
    TForm1 reference(std::make_unique<SilentDialogs>());
    fillForm(reference, n);
    form.RadioButton1->setChecked(true); // "vw 20": a line at the end of the sphere
    form.Edit1->setText(QStringLiteral("20"));

    // Once untimed: the first "Ausführen" after a redraw of the whole view keeps its picture.
    form.Button1Click();
    form.Button2Click();

    PhaseClock appendClock;
    PhaseClock undoClock;
    PhaseClock redrawClock;
    // The reference view turns one degree to and fro, so each of its redraws replays every
    // command: a redraw of an unchanged view would find its picture kept.
    double turn = 1;
    for (auto _ : state) {
        appendClock.run([&] { form.Button1Click(); });
        undoClock.run([&] { form.Button2Click(); });
        // A full redraw of the same list: clearing, the view, every command, the glyph.
        redrawClock.run([&] { reference.Zeichnen(turn, 0, 0); });
        turn = -turn;
    }
    const auto perIteration = benchmark::Counter::kAvgIterations;
    state.counters["append_cpu_ms"] = benchmark::Counter(appendClock.milliseconds(), perIteration);
    state.counters["undo_cpu_ms"] = benchmark::Counter(undoClock.milliseconds(), perIteration);
    state.counters["redraw_cpu_ms"] = benchmark::Counter(redrawClock.milliseconds(), perIteration);
    state.counters["append_ratio"] = appendClock.milliseconds() / redrawClock.milliseconds();
    state.counters["undo_ratio"] = undoClock.milliseconds() / redrawClock.milliseconds();
}

} // namespace

BENCHMARK(BM_AppendUndoRedraw)
    ->ArgName("n")
    ->Arg(10'000)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond);
