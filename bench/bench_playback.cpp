// Playback of a long drawing at the fastest speed in the window (offscreen), and the cost of the
// picture at device pixel ratio 2. Prints wall time, frames and CPU time; run by hand:
//   QT_QPA_PLATFORM=offscreen build/bench/bench_playback [commands [drawing]]
// where drawing is the index of a benchmark drawing (0, the sphere, by default).

#include "bench/Programs.h"
#include "document/DrawingDocument.h"
#include "ui/Playback.h"
#include "ui/Vezodoziri3_U.h"
#include "ui/ViewCommands.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

// std::clock counts the CPU time of the whole process with all its threads, unlike the per-thread
// clock of the other benchmarks.
double cpuSeconds()
{
    return static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const std::size_t n = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1000000;
    const std::size_t drawing = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 0;
    if (drawing >= kPrograms.size()) {
        std::fprintf(stderr, "drawings 0 ... %zu\n", kPrograms.size() - 1);
        return 2;
    }
    const NamedProgram& program = kPrograms[drawing];
    TForm1 form;
    form.show();
    const auto records = program.make(n);
    for (const tbefehl& b : records)
        form.pumoliste.anfuegen(b);
    form.TabAusgabe(form.StringGrid1);
    form.Zeichnen(0, 0, 0);

    // The same drawing in a document of its own, its picture drawn at ratio 2 as a window on a
    // high-density screen shows it.
    DrawingDocument sharp;
    sharp.start(form.pumoliste.Width(), form.pumoliste.Height(), form.pumoliste.vg,
                form.pumoliste.hg);
    sharp.append(records);
    QElapsedTimer clock;
    clock.start();
    sharp.setDeviceRatio(2.0);
    std::printf("%.*s, %zu commands: picture at ratio 2 in %.1f ms\n",
                static_cast<int>(program.name.size()), program.name.data(), form.pumoliste.count(),
                static_cast<double>(clock.nsecsElapsed()) / 1e6);

    auto* view = form.findChild<ViewCommands*>("ViewCommands");
    Playback& playback = view->playback();
    std::size_t frames = 0;
    QObject::connect(&playback, &Playback::positionChanged, &form, [&frames] { ++frames; });
    QObject::connect(&playback, &Playback::stateChanged, &app, [&app](Playback::State state) {
        if (state == Playback::State::stopped)
            app.quit();
    });
    form.findChild<QAction*>("Schnell1")->trigger();
    const double cpuBefore = cpuSeconds();
    clock.restart();
    form.findChild<QAction*>("Abspielen1")->trigger();
    QApplication::exec();
    std::printf("playback at the fastest speed: %.2f s, %zu frames, %.2f s CPU\n",
                static_cast<double>(clock.elapsed()) / 1000.0, frames, cpuSeconds() - cpuBefore);
    return 0;
}
