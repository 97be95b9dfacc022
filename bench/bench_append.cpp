// The window's whole "Ausführen" path with many commands already in the list: appending, the
// table rebuild through its model and the redraw.

#include "bench/Programs.h"
#include "ui/TDialogs.h"
#include "ui/Vezodoziri3_U.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QRadioButton>

#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>

namespace {

// Never shows anything: the benchmark only enters valid commands.
class SilentDialogs : public TDialogs
{
public:
    void showMessage(QWidget*, const QString&, const QString& text, QMessageBox::Icon) override
    {
        throw std::logic_error("unexpected message: " + text.toStdString());
    }
    std::optional<QString> openFileName(QWidget*, QFileDialog&) override { return {}; }
    std::optional<QString> saveFileName(QWidget*, QFileDialog&) override { return {}; }
    void setClipboardImage(const QImage&) override { }
};

void BM_Append(benchmark::State& state)
{
    const auto n = static_cast<std::size_t>(state.range(0));
    TForm1 form(std::make_unique<SilentDialogs>());
    for (const tbefehl& b : sphereProgram(n)) {
        form.pumoliste.anfuegen(b);
    }
    form.TabAusgabe(form.StringGrid1);
    form.Zeichnen(30, 20, 10); // the same view as the redraw benchmark, so both draw one picture
    form.RadioButton4->setChecked(true); // "li 10" keeps the drawing as it is
    form.Edit4->setText(QStringLiteral("10"));

    for (auto _ : state) {
        form.Button1Click();
        state.PauseTiming();
        tbefehl scratch {};
        form.pumoliste.entnehmen(scratch);
        state.ResumeTiming();
    }
    state.counters["commands"] = static_cast<double>(n);
}

} // namespace

BENCHMARK(BM_Append)->ArgName("n")->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(
    benchmark::kMillisecond);
