// The playback's speeds and its start, and the limits of the zoom, with expectations worked out
// by hand. The speed is checked against bounds that hold on any machine and under any load: a
// position is never beyond what the time since before "Abspielen" allows, and never behind
// what the time since after it demands.

#include "ui/Playback.h"
#include "ui/Vezodoziri3_U.h"

#include "WindowFixture.h"

#include <QAction>
#include <QElapsedTimer>
#include <QTest>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

constexpr std::uint8_t kVw = 1;

// A list of n commands whose picture shows what the playback last asked it to show.
struct ShownList
{
    std::size_t n;
    std::size_t shown = n;
    std::vector<std::size_t> asked {};

    Playback::Shown steps()
    {
        return { [this] { return n; }, [this] { return shown; },
                 [this](std::size_t k) {
                     shown = k;
                     asked.push_back(k);
                 } };
    }
};

} // namespace

class TestPlaybackZoomLimits : public QObject
{
    Q_OBJECT

private slots:
    void speedsKeepTheirPace_data();
    void speedsKeepTheirPace();
    void playingAfterPausingAtTheEndStartsAgain();
    void playingAfterPausingInTheMiddleGoesOn();
    void thePositionIsWhatTheDrawingShows();
    void zoomStopsAtItsLimits();
};

void TestPlaybackZoomLimits::speedsKeepTheirPace_data()
{
    QTest::addColumn<int>("speed");
    QTest::addColumn<int>("commands");
    QTest::addColumn<int>("perSecond");
    // "Schnell": 60 commands a second, or every list within 18 seconds: 36000 / 18 = 2000.
    QTest::newRow("fast, short list: 60 a second") << 2 << 100 << 60;
    QTest::newRow("fast, 36000 commands: 2000 a second") << 2 << 36000 << 2000;
    QTest::newRow("medium: 10 a second") << 1 << 36000 << 10;
}

void TestPlaybackZoomLimits::speedsKeepTheirPace()
{
    QFETCH(int, speed);
    QFETCH(int, commands);
    QFETCH(int, perSecond);
    const auto n = static_cast<std::size_t>(commands);
    ShownList list { n };
    Playback playback(list.steps());
    playback.setSpeed(static_cast<Playback::Speed>(speed));
    struct Tick
    {
        std::size_t position;
        qint64 sinceBeforeNs; // at least the playback's own time
        qint64 sinceAfterNs; // at most its time when it looked at its clock for this tick
    };
    std::vector<Tick> ticks;
    QElapsedTimer before;
    QElapsedTimer after;
    qint64 previousSlotEnd = 0;
    QObject::connect(&playback, &Playback::positionChanged, &playback, [&](std::size_t position) {
        if (!after.isValid())
            return; // the start of play itself
        ticks.push_back({ position, before.nsecsElapsed(), previousSlotEnd });
        previousSlotEnd = after.nsecsElapsed();
    });
    before.start();
    playback.play();
    after.start();
    QCOMPARE(playback.position(), std::size_t { 0 });
    // Until a tick comes half a second on: under load there are fewer ticks, never wrong ones.
    QTRY_VERIFY_WITH_TIMEOUT(!ticks.empty() && ticks.back().sinceAfterNs > 500000000, 30000);
    playback.stop();
    // The playback counts whole milliseconds, the commands due after t ms are
    // floor(perSecond * t / 1000), and each tick moves on at least one command.
    const auto due = [perSecond](qint64 ns, qint64 extraMs) {
        return static_cast<std::size_t>(perSecond * (ns / 1000000 + extraMs) / 1000);
    };
    std::size_t previous = 0;
    for (const Tick& t : ticks) {
        // One command of slack either way for the rounding of clocks.
        const std::size_t most = std::max(previous + 1, due(t.sinceBeforeNs, 1) + 1);
        const std::size_t least = std::min(n, due(t.sinceAfterNs, 0));
        QVERIFY2(t.position <= most,
                 qPrintable(QString("%1 commands after %2 ms, only %3 due")
                                .arg(t.position)
                                .arg(t.sinceBeforeNs / 1000000)
                                .arg(most)));
        QVERIFY2(t.position + 1 >= least,
                 qPrintable(QString("%1 commands after %2 ms, %3 due")
                                .arg(t.position)
                                .arg(t.sinceAfterNs / 1000000)
                                .arg(least)));
        previous = t.position;
    }
}

void TestPlaybackZoomLimits::playingAfterPausingAtTheEndStartsAgain()
{
    ShownList list { 5 };
    Playback playback(list.steps());
    // A step from the whole drawing pauses at its end.
    playback.stepForward();
    QCOMPARE(playback.state(), Playback::State::paused);
    QCOMPARE(playback.position(), std::size_t { 5 });
    std::vector<std::size_t> moved;
    QObject::connect(&playback, &Playback::positionChanged, &playback,
                     [&moved](std::size_t position) { moved.push_back(position); });
    playback.play();
    QCOMPARE(playback.state(), Playback::State::playing);
    QCOMPARE(playback.position(), std::size_t { 0 });
    QVERIFY(!moved.empty());
    QCOMPARE(moved.front(), std::size_t { 0 });
    playback.stop();
}

void TestPlaybackZoomLimits::playingAfterPausingInTheMiddleGoesOn()
{
    ShownList list { 5 };
    Playback playback(list.steps());
    playback.stepBack();
    playback.stepBack();
    QCOMPARE(playback.position(), std::size_t { 3 });
    playback.setSpeed(Playback::Speed::slow);
    playback.play();
    QCOMPARE(playback.state(), Playback::State::playing);
    QCOMPARE(playback.position(), std::size_t { 3 });
    playback.stop();
    QCOMPARE(playback.position(), std::size_t { 5 });
}

// The playback keeps no position of its own: it steps the drawing's, asking once per step.
void TestPlaybackZoomLimits::thePositionIsWhatTheDrawingShows()
{
    ShownList list { 8 };
    Playback playback(list.steps());
    playback.stepBack();
    QCOMPARE(list.asked, std::vector<std::size_t> { 7 });
    // The drawing shows fewer commands now (the table chose another row, say).
    list.shown = 2;
    QCOMPARE(playback.position(), std::size_t { 2 });
    playback.stepForward();
    QCOMPARE(list.asked, (std::vector<std::size_t> { 7, 3 }));
    // More than the list holds is the whole list.
    list.shown = 99;
    QCOMPARE(playback.position(), std::size_t { 8 });
    playback.stepForward();
    QCOMPARE(list.asked.back(), std::size_t { 8 });
    playback.showUpTo(4);
    playback.play();
    QCOMPARE(list.asked, (std::vector<std::size_t> { 7, 3, 8, 4, 4 }));
    // Stopped, the picture is the whole list's, whatever was asked last.
    playback.stop();
    QCOMPARE(playback.position(), std::size_t { 8 });
    QCOMPARE(list.asked.size(), std::size_t { 5 });
}

void TestPlaybackZoomLimits::zoomStopsAtItsLimits()
{
    WindowFixture f(std::nullopt, false);
    f.form->pumoliste.anfuegen({ kVw, 100, clBlack, true });
    f.form->TabAusgabe(f.form->StringGrid1);
    f.form->Zeichnen(0, 0, 0);
    QAction* in = f.form->findChild<QAction*>("Vergroessern1");
    QAction* out = f.form->findChild<QAction*>("Verkleinern1");
    QVERIFY(in && out);
    // Two steps double the scale: 32 steps reach 65536, the largest; more change nothing.
    for (int i = 0; i < 40; ++i)
        in->trigger();
    QCOMPARE(f.form->pumoliste.zoom.scale, 65536.0);
    in->trigger();
    QCOMPARE(f.form->pumoliste.zoom.scale, 65536.0);
    // 64 steps back reach 1/65536, the smallest.
    for (int i = 0; i < 80; ++i)
        out->trigger();
    QCOMPARE(f.form->pumoliste.zoom.scale, 1.0 / 65536);
    // And back in: 32 steps from the smallest give 1:1 exactly.
    for (int i = 0; i < 32; ++i)
        in->trigger();
    QCOMPARE(f.form->pumoliste.zoom.scale, 1.0);

    // Fitting a drawing too small to see stops at the largest scale too.
    f.form->pumoliste.loeschen();
    f.form->pumoliste.anfuegen({ kVw, 1e-9, clBlack, true });
    f.form->TabAusgabe(f.form->StringGrid1);
    f.form->Zeichnen(0, 0, 0);
    f.form->findChild<QAction*>("Einpassen1")->trigger();
    QCOMPARE(f.form->pumoliste.zoom.scale, 65536.0);
}

QTEST_MAIN(TestPlaybackZoomLimits)
#include "test_playback_zoom_limits.moc"
