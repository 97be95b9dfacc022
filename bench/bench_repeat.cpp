// "Wiederholen" of many commands against appending the same commands one by one and showing
// them once, as opening a file does: both end in the window's one append path. They alternate
// within every iteration, so their ratio is taken under the same load.

#include "bench/CpuClock.h"
#include "bench/Programs.h"
#include "ui/TDialogs.h"
#include "ui/Vezodoziri3_U.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>
#include <vector>

namespace {

// Never shows anything: the benchmark only asks for repetitions the list can take.
class SilentDialogs : public TDialogs
{
public:
    void showMessage(QWidget*, const QString&, const QString& text, QMessageBox::Icon) override
    {
        throw std::logic_error("unexpected message: " + text.toStdString());
    }
    std::optional<QString> openFileName(QWidget*, const FileRequest&) override { return {}; }
    std::optional<QString> saveFileName(QWidget*, const FileRequest&) override { return {}; }
    void setClipboardImage(const QImage&) override { }
};

// Takes the newest n commands off again, untimed, and shows the list as it was.
void takeOff(TForm1& form, std::size_t n)
{
    tbefehl scratch {};
    for (std::size_t i = 0; i < n; ++i)
        form.pumoliste.entnehmen(scratch);
    form.TabAusgabe(form.StringGrid1);
    form.Zeichnen(0, 0, 0);
}

void BM_RepeatAgainstAppend(benchmark::State& state)
{
    const auto n = static_cast<std::size_t>(state.range(0));
    const std::vector<tbefehl> program = sphereProgram(n);
    TForm1 form(std::make_unique<SilentDialogs>());
    form.document().append(program);

    PhaseClock repeatClock;
    PhaseClock appendClock;
    for (auto _ : state) {
        // The whole drawing once more: n commands appended.
        repeatClock.run([&] { form.Wiederholen({ n, 1 }); });
        takeOff(form, n);
        appendClock.run([&] { form.document().append(program); });
        takeOff(form, n);
    }
    const auto perIteration = benchmark::Counter::kAvgIterations;
    state.counters["repeat_cpu_ms"] = benchmark::Counter(repeatClock.milliseconds(), perIteration);
    state.counters["append_cpu_ms"] = benchmark::Counter(appendClock.milliseconds(), perIteration);
    state.counters["repeat_ratio"] = repeatClock.milliseconds() / appendClock.milliseconds();
}

} // namespace

BENCHMARK(BM_RepeatAgainstAppend)->ArgName("n")->Arg(100'000)->Unit(benchmark::kMillisecond);
