// Zoom and fit, moving the picture, and playback, as the pupil uses them in the window. Every
// expected picture comes from a fresh list that replays the same commands (or their first k), and
// every expected extent from a small turtle model of the test's own.

#include "engine/Redraw.h"
#include "qtpicture/PictureImage.h"
#include "ui/Playback.h"
#include "ui/TPaintBox.h"
#include "ui/Vezodoziri3_U.h"
#include "ui/ViewCommands.h"

#include "FakeDialogs.h"
#include "WindowFixture.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <random>
#include <vector>

namespace {

// The codes that lineExtent understands. randomRecords draws from 1 to 8, so its lists also hold
// codes the model skips; they are checked against freshPicture and not against lineExtent.
constexpr std::uint8_t kVw = 1;
constexpr std::uint8_t kRe = 3;
constexpr std::uint8_t kLi = 4;
constexpr std::uint8_t kKvo = 5;

// Gives each test its own window. The helpers are const because they change the form behind the
// pointer, not the fixture itself.
struct Fixture : WindowFixture
{
    Fixture()
        : WindowFixture(std::nullopt, false)
    {
    }

    // Dereferences the lookup at once, so the child named "ViewCommands" must exist when a test
    // asks for it. item() below hands back the bare pointer instead, which is null for a misspelt
    // object name, and the tests trigger it without checking.
    ViewCommands& view() const { return *form->findChild<ViewCommands*>("ViewCommands"); }
    QAction* item(const char* name) const { return form->findChild<QAction*>(name); }

    // Puts the records straight into the list, bypassing the window's input fields, then refreshes
    // table and picture once for the whole batch. The playback tests need both: they choose table
    // rows as well as compare pictures.
    void append(const std::vector<tbefehl>& records) const
    {
        for (const tbefehl& b : records)
            form->pumoliste.anfuegen(b);
        form->TabAusgabe(form->StringGrid1);
        form->Zeichnen(0, 0, 0);
    }
    // setChecked() does not emit clicked(), so the handler is called by hand, after the box has
    // its new state. Tests that measure drawn pixels call this first, since a visible glyph would
    // count towards the measured box.
    void hideGlyph() const
    {
        form->CheckBox2->setChecked(false);
        form->CheckBox2Click();
    }
};

// The picture a fresh list draws from the first k of the records, unzoomed, in the start view.
QImage freshPicture(const tpumoliste& shown, const std::vector<tbefehl>& records, std::size_t k)
{
    // Only the size, vg, hg and sichtbar are taken over from the shown list. Its zoom and its
    // turned view are not, so a window that is still zoomed or moved does not match this picture.
    tpumoliste fresh;
    setUpPicture(fresh, shown.Width(), shown.Height(), shown.vg, shown.hg);
    fresh.sichtbar = shown.sichtbar;
    // There is no bounds check: k must not exceed records.size(). With k = 0 the result is the
    // picture of an empty list.
    for (std::size_t i = 0; i < k; ++i)
        fresh.anfuegen(records[i]);
    tpumo view;
    redraw(view, fresh, 0, 0, 0);
    // The deep copy owns its pixels, so the result does not depend on fresh, which is destroyed on
    // return.
    return pictureImage(fresh).copy();
}

// The same n and seed give the same records on each run, because the output of std::mt19937 is
// fixed by the standard and the braces evaluate the draws from left to right. Reordering the draws
// changes the data of each test that uses them.
std::vector<tbefehl> randomRecords(std::size_t n, unsigned seed)
{
    std::mt19937 random(seed);
    std::vector<tbefehl> records;
    for (std::size_t i = 0; i < n; ++i) {
        const auto code = static_cast<std::uint8_t>(1 + random() % 8);
        // Codes 1 and 2 get whole values from 10 to 69; the others get multiples of 15 from 0 to
        // 165. A value of 0 can therefore occur, but only for codes 3 to 8.
        const double value = code <= 2 ? 10.0 + static_cast<double>(random() % 60)
                                       : 15.0 * static_cast<double>(random() % 12);
        const TColor colours[] = { clBlack, clRed, clBlue, clGreen };
        // The pen is down for four of five remainders, so the lists mix drawn and undrawn moves.
        records.push_back({ code, value, colours[random() % 4], random() % 5 != 0 });
    }
    return records;
}

// Bounding box of the pixels that are not the background.
QRect drawnPixels(const QImage& image)
{
    // The top left pixel stands for the background, so a drawing that covers that corner would
    // turn the result around.
    const QRgb background = image.pixel(0, 0);
    // Starts as a null rectangle, which united() ignores, so the first differing pixel alone sets
    // the box. If nothing is drawn the box stays empty. Its right() and bottom() are the last
    // drawn column and row, not one past them.
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != background)
                box = box.united(QRect(x, y, 1, 1));
    return box;
}

// The test's own turtle for vw, li, re and kvo: the projected extent of the pen-down lines.
struct LineExtent
{
    // In drawing units with y growing upwards, so top is the larger y. All zero when no line was
    // drawn with the pen down.
    double left = 0, right = 0, bottom = 0, top = 0;
};

// Walks the records with a position p and three axes r, l and o, moving along r and turning the
// axes in pairs. Codes other than the four constants are passed over silently, so a test row that
// uses another one would get a wrong expected extent.
LineExtent lineExtent(const std::vector<tbefehl>& records)
{
    struct V
    {
        double x, y, z;
    };
    V r { 1, 0, 0 }, l { 0, 1, 0 }, o { 0, 0, 1 }, p { 0, 0, 0 };
    // Turns a towards b within their common plane. Both new vectors are computed before either is
    // stored, since each needs the old a and b. For li 90 at the start, r goes from (1,0,0) to
    // (0,1,0) and l from (0,1,0) to (-1,0,0).
    const auto turn = [](V& a, V& b, double degrees) {
        const double w = degrees * std::numbers::pi / 180;
        const V na { a.x * std::cos(w) + b.x * std::sin(w), a.y * std::cos(w) + b.y * std::sin(w),
                     a.z * std::cos(w) + b.z * std::sin(w) };
        const V nb { -a.x * std::sin(w) + b.x * std::cos(w), -a.y * std::sin(w) + b.y * std::cos(w),
                     -a.z * std::sin(w) + b.z * std::cos(w) };
        a = na;
        b = nb;
    };
    LineExtent e;
    bool first = true;
    const auto add = [&](const V& v) {
        // Oblique projection: depth moves a point equally in x and y, by about 0.354 per unit.
        // After kvo 90, r is (0,0,-1), so 200 forward ends at z = -200 and is seen at about (70.7,
        // 70.7).
        const double c = std::sqrt(0.5);
        const double x = v.x - c * v.z / 2;
        const double y = v.y - c * v.z / 2;
        // The first point replaces the zeros in e. Without this the origin would belong to the
        // extent even when the drawing starts elsewhere, as in the rows that begin with a pen-up
        // move.
        if (first) {
            e = { x, x, y, y };
            first = false;
        }
        e.left = std::min(e.left, x);
        e.right = std::max(e.right, x);
        e.bottom = std::min(e.bottom, y);
        e.top = std::max(e.top, y);
    };
    for (const tbefehl& b : records) {
        if (b.befehl == kVw) {
            const V from = p;
            p = { p.x + r.x * b.wert, p.y + r.y * b.wert, p.z + r.z * b.wert };
            // Both ends are added, because the start of a line may have been reached with the pen
            // up and so not be counted yet. The position moves on in either case.
            if (b.stift) {
                add(from);
                add(p);
            }
        } else if (b.befehl == kLi) {
            turn(r, l, b.wert);
        } else if (b.befehl == kRe) {
            turn(r, l, -b.wert);
        } else if (b.befehl == kKvo) {
            // Turning o towards r tips r towards -o, which takes the following moves out of the
            // picture's plane.
            turn(o, r, b.wert);
        }
    }
    return e;
}

} // namespace

// Qt Test runs the private slots as tests, pairing each with the slot of the same name ending in
// _data. Each test function creates a Fixture of its own, so no zoom, list or playback state
// passes from one to the next.
class TestViewCommands : public QObject
{
    Q_OBJECT

private slots:
    void menuItemsFollowTheWindowsOwn();
    void fitShowsTheDrawingWholeAndCentred_data();
    void fitShowsTheDrawingWholeAndCentred();
    void zoomStepsBackToOneGiveTodaysPicture();
    void neuZeichnenReturnsToOneToOne();
    void ctrlWheelZoomsAboutThePointer();
    void draggingMovesThePicture();
    void playbackFramesAreTheFirstCommands();
    void steppingAndUpToHere();
    void thePlaybackIsTheListsOwnPicture();
    void anyClickOrKeyStopsThePlayback_data();
    void anyClickOrKeyStopsThePlayback();
};

void TestViewCommands::menuItemsFollowTheWindowsOwn()
{
    // Captions are collected with their & markers and in menu order, so a changed mnemonic or a
    // moved separator fails the test too. The check for an empty shortcut covers the window's
    // older items as well as the view's.
    Fixture f;
    QStringList captions;
    for (QAction* action : f.form->Bearbeiten1->actions()) {
        captions << (action->isSeparator() ? QStringLiteral("-") : action->text());
        QVERIFY(action->shortcut().isEmpty());
    }
    const QStringList expected {
        "&Neu zeichnen", "&Kopieren",   "&Alles löschen", "&Wiederholen …", "-",
        "&Einpassen",    "&Vergrößern", "Verk&leinern",   "&Originalgröße", "-",
        "Abs&pielen",    "An&halten",   "&Tempo",         "Schritt vo&r",   "Schritt &zurück"
    };
    QCOMPARE(captions, expected);
    auto* tempo = f.form->findChild<QMenu*>("Tempo1");
    QVERIFY(tempo != nullptr);
    QStringList speeds;
    for (QAction* action : tempo->actions()) {
        QVERIFY(action->isCheckable());
        speeds << action->text();
    }
    QCOMPARE(speeds, (QStringList { "&Langsam", "&Mittel", "&Schnell" }));
}

// The rows may use only vw, li, re and kvo, the codes lineExtent models, and must draw something
// with an extent, since the expected scale divides by it.
void TestViewCommands::fitShowsTheDrawingWholeAndCentred_data()
{
    QTest::addColumn<std::vector<tbefehl>>("records");
    QTest::newRow("small rectangle is enlarged")
        << std::vector<tbefehl> { { kVw, 40, clBlack, true },
                                  { kLi, 90, clBlack, true },
                                  { kVw, 20, clBlack, true },
                                  { kLi, 90, clBlack, true },
                                  { kVw, 40, clBlack, true } };
    // The line runs from -900 to 1600, so the extent is 2500 by 30. In a picture 378 wide the
    // width decides: 357 / 2500 gives a scale of about 0.143.
    QTest::newRow("wide line leaving the picture is made smaller")
        << std::vector<tbefehl> { { kVw, -900, clBlack, false },
                                  { kVw, 2500, clRed, true },
                                  { kLi, 90, clBlack, true },
                                  { kVw, 30, clRed, true } };
    // About 50 wide and 886.6 high, so here the height sets the scale and the top and bottom
    // margins are the ones touched.
    QTest::newRow("tall drawing off the centre")
        << std::vector<tbefehl> { { kVw, 300, clBlack, false },
                                  { kLi, 90, clBlack, true },
                                  { kVw, 800, clBlue, true },
                                  { kRe, 30, clBlack, true },
                                  { kVw, 100, clBlue, true } };
    QTest::newRow("line into depth") << std::vector<tbefehl> { { kKvo, 90, clBlack, true },
                                                               { kVw, 200, clBlack, true },
                                                               { kLi, 90, clBlack, true },
                                                               { kVw, 60, clBlack, true } };
    // The pen-up move adds no points of its own, but the line drawn at its far end does: the
    // extent is 5050 by 50.
    QTest::newRow("pen-up moves do not count")
        << std::vector<tbefehl> { { kVw, 50, clBlack, true },
                                  { kVw, 5000, clBlack, false },
                                  { kLi, 90, clBlack, true },
                                  { kVw, 50, clBlack, true } };
}

void TestViewCommands::fitShowsTheDrawingWholeAndCentred()
{
    QFETCH(std::vector<tbefehl>, records);
    Fixture f;
    f.append(records);
    f.hideGlyph();
    f.item("Einpassen1")->trigger();

    const LineExtent e = lineExtent(records);
    const int w = f.form->pumoliste.Width();
    const int h = f.form->pumoliste.Height();
    const double margin = 10;
    // Pixel centres run from 0 to w - 1, hence the w - 1 before both margins are taken off. For
    // the small rectangle, 40 by 20 in a 378 by 436 picture, this is min(357 / 40, 415 / 20) =
    // 8.925, and the box should reach from column 10 to 367.
    const double scale = std::min((w - 1 - 2 * margin) / (e.right - e.left),
                                  (h - 1 - 2 * margin) / (e.top - e.bottom));
    const double midX = (w - 1) / 2.0;
    const double midY = (h - 1) / 2.0;
    const QRect box = drawnPixels(pictureImage(f.form->pumoliste));
    QVERIFY(!box.isEmpty());
    // One pixel of tolerance covers the rounding of line ends to whole pixels.
    const auto within
        = [](double actual, double expected) { return std::abs(actual - expected) <= 1.0; };
    // The drawing is expected to be centred, so half its scaled size on either side of the middle
    // is enough. The upward y of the model needs no flipping for the same reason.
    QVERIFY2(within(box.left(), midX - scale * (e.right - e.left) / 2),
             qPrintable(QString::number(box.left())));
    QVERIFY2(within(box.right(), midX + scale * (e.right - e.left) / 2),
             qPrintable(QString::number(box.right())));
    QVERIFY2(within(box.top(), midY - scale * (e.top - e.bottom) / 2),
             qPrintable(QString::number(box.top())));
    QVERIFY2(within(box.bottom(), midY + scale * (e.top - e.bottom) / 2),
             qPrintable(QString::number(box.bottom())));
    // One side touches its margin.
    QVERIFY(within(box.left(), margin) || within(box.top(), margin));
}

void TestViewCommands::zoomStepsBackToOneGiveTodaysPicture()
{
    Fixture f;
    const std::vector<tbefehl> records = randomRecords(60, 7);
    f.append(records);
    // The expected picture comes from a replay, and the window's own must equal it before any
    // zooming. Otherwise the later comparisons would prove nothing about returning to the start.
    const QImage today = freshPicture(f.form->pumoliste, records, records.size());
    QCOMPARE(pictureImage(f.form->pumoliste), today);

    f.item("Vergroessern1")->trigger();
    QVERIFY(pictureImage(f.form->pumoliste) != today);
    f.item("Vergroessern1")->trigger();
    f.item("Verkleinern1")->trigger();
    f.item("Verkleinern1")->trigger();
    // QCOMPARE allows doubles a tiny relative difference; the pixel comparison after it is the
    // stricter check that stepping in and out leaves no visible remainder.
    QCOMPARE(f.form->pumoliste.zoom.scale, 1.0);
    QCOMPARE(pictureImage(f.form->pumoliste), today);

    f.item("Einpassen1")->trigger();
    QVERIFY(pictureImage(f.form->pumoliste) != today);
    f.item("Originalgroesse1")->trigger();
    QCOMPARE(pictureImage(f.form->pumoliste), today);
    QCOMPARE(f.view().shownPicture(), today);
}

void TestViewCommands::neuZeichnenReturnsToOneToOne()
{
    Fixture f;
    const std::vector<tbefehl> records = randomRecords(30, 11);
    f.append(records);
    // Both scale and shift are changed before the redraw, so resetting just one of them would
    // leave a different picture.
    f.item("Verkleinern1")->trigger();
    QTest::mousePress(f.form->PaintBox1, Qt::LeftButton, {}, QPoint(50, 50));
    QTest::mouseMove(f.form->PaintBox1, QPoint(80, 70));
    QTest::mouseRelease(f.form->PaintBox1, Qt::LeftButton, {}, QPoint(80, 70));
    f.form->Neuzeichnen1->trigger();
    QCOMPARE(pictureImage(f.form->pumoliste),
             freshPicture(f.form->pumoliste, records, records.size()));
}

void TestViewCommands::ctrlWheelZoomsAboutThePointer()
{
    Fixture f;
    f.append({ { kVw, 100, clBlack, true } });
    f.hideGlyph();
    // The line runs from column 189 to 289 on row 218.
    const QImage before = pictureImage(f.form->pumoliste).copy();
    // Sends one wheel notch, 120 units, straight to the drawing area. sendEvent() delivers it
    // before returning, so the picture can be compared right after the call.
    const auto wheel = [&f](Qt::KeyboardModifiers modifiers) {
        const QPointF at(289, 218);
        QWheelEvent event(at, f.form->PaintBox1->mapToGlobal(at), QPoint(), QPoint(0, 120),
                          Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(f.form->PaintBox1, &event);
    };
    wheel(Qt::NoModifier);
    QCOMPARE(pictureImage(f.form->pumoliste), before);
    wheel(Qt::ControlModifier);
    // Scale 2^(1/4): the end under the pointer stays, the start moves to 289 - 118.92.
    const QRect box = drawnPixels(pictureImage(f.form->pumoliste));
    // The pointer is on the line's own row, so the row stays at 218 while the length grows from
    // 100 to about 119.
    QCOMPARE(box, QRect(QPoint(170, 218), QPoint(289, 218)));
}

void TestViewCommands::draggingMovesThePicture()
{
    Fixture f;
    f.append({ { kVw, 100, clBlack, true } });
    f.hideGlyph();
    // Two moves in one drag show that each adds only its own distance: (20, -5) and then (10, -5)
    // make (30, -10). Measuring both from the press point and adding them would give (50, -15).
    QTest::mousePress(f.form->PaintBox1, Qt::LeftButton, {}, QPoint(100, 100));
    QTest::mouseMove(f.form->PaintBox1, QPoint(120, 95));
    QTest::mouseMove(f.form->PaintBox1, QPoint(130, 90));
    QTest::mouseRelease(f.form->PaintBox1, Qt::LeftButton, {}, QPoint(130, 90));
    QCOMPARE(drawnPixels(pictureImage(f.form->pumoliste)),
             QRect(QPoint(189 + 30, 218 - 10), QPoint(289 + 30, 218 - 10)));
    // A click without a move changes nothing.
    const QImage after = pictureImage(f.form->pumoliste).copy();
    QTest::mouseClick(f.form->PaintBox1, Qt::LeftButton, {}, QPoint(10, 10));
    QCOMPARE(pictureImage(f.form->pumoliste), after);
}

void TestViewCommands::playbackFramesAreTheFirstCommands()
{
    Fixture f;
    const std::vector<tbefehl> records = randomRecords(45, 3);
    f.append(records);
    const QImage whole = pictureImage(f.form->pumoliste).copy();
    // What the window showed at one signal: the number of commands, the picture, and the table's
    // current row.
    struct Frame
    {
        std::size_t k;
        QImage picture;
        int row;
    };
    std::vector<Frame> frames;
    Playback& playback = f.view().playback();
    // The slot runs directly inside the signal, so picture and row are those of that very position
    // and not of a later frame.
    QObject::connect(&playback, &Playback::positionChanged, f.form.get(),
                     [&f, &frames](std::size_t k) {
                         frames.push_back({ k, f.view().shownPicture(),
                                            f.form->StringGrid1->currentIndex().row() });
                     });
    // The tempo is chosen before playing starts. The waiting macro below keeps the event loop
    // running, which lets the playback advance.
    f.item("Schnell1")->trigger();
    f.item("Abspielen1")->trigger();
    QCOMPARE(playback.state(), Playback::State::playing);
    QTRY_COMPARE_WITH_TIMEOUT(playback.state(), Playback::State::stopped, 60000);
    QVERIFY(frames.size() >= 2);
    QCOMPARE(frames.front().k, std::size_t { 0 });
    QCOMPARE(frames.back().k, records.size());
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const Frame& frame = frames[i];
        // Positions must grow but need not be consecutive, so a frame may take in several commands
        // at once. Only the first frame, at 0, and the last, at the full count, are fixed.
        if (i > 0)
            QVERIFY(frame.k > frames[i - 1].k);
        QCOMPARE(frame.picture, freshPicture(f.form->pumoliste, records, frame.k));
        // Command k stands in the zero-based row k - 1. At k = 0 there is no such row, so the row
        // is not checked.
        if (frame.k > 0)
            QCOMPARE(frame.row, static_cast<int>(frame.k) - 1);
    }
    QCOMPARE(f.view().shownPicture(), whole);
}

// At ratio 1 the playback draws the list's own picture through the window's one redraw: paused,
// it shows the first commands; a command of the window's (taking one back while the table shows
// a row) or the end of the playback shows the whole list again.
void TestViewCommands::thePlaybackIsTheListsOwnPicture()
{
    Fixture f;
    if (f.form->PaintBox1->devicePixelRatioF() != 1)
        QSKIP("the screen's own picture is drawn at other ratios");
    const std::vector<tbefehl> records = randomRecords(20, 9);
    f.append(records);
    Playback& playback = f.view().playback();
    // Compares the list's own picture rather than shownPicture(), which is what sets this test
    // apart from the stepping test.
    const auto listShows = [&](std::size_t k) {
        return pictureImage(f.form->pumoliste) == freshPicture(f.form->pumoliste, records, k);
    };
    // Stepping back from the stopped, whole drawing starts at its end: 20, then 19, then 18.
    f.item("SchrittZurueck1")->trigger();
    f.item("SchrittZurueck1")->trigger();
    QCOMPARE(playback.position(), std::size_t { 18 });
    QVERIFY(listShows(18));
    QCOMPARE(f.view().shownPicture(), pictureImage(f.form->pumoliste));
    // Rows count from 0, so row 4 means the first five commands.
    f.form->StringGrid1->selectRow(4);
    QCOMPARE(playback.position(), std::size_t { 5 });
    QVERIFY(listShows(5));
    // A command of the menus ends the playback first: the copy is the whole list's picture.
    f.item("Kopieren1")->trigger();
    QCOMPARE(playback.state(), Playback::State::stopped);
    QVERIFY(listShows(20));
    QCOMPARE(f.dialogs->clipboard.size(), 1);
    QCOMPARE(f.dialogs->clipboard.front(), freshPicture(f.form->pumoliste, records, 20));

    f.item("SchrittZurueck1")->trigger();
    // Paused at the last command, the playback shows the whole list and yet has not stopped.
    // Button2Click then removes the very record whose row is current.
    f.form->StringGrid1->selectRow(19);
    QCOMPARE(playback.position(), std::size_t { 20 });
    QCOMPARE(f.form->StringGrid1->currentIndex().row(), 19);
    // The newest command goes while the table shows its row: the list without it, whole.
    f.form->Button2Click();
    QCOMPARE(playback.state(), Playback::State::stopped);
    QCOMPARE(f.form->pumoliste.count(), std::size_t { 19 });
    QVERIFY(listShows(19));
    f.form->Button1Click();
    std::vector<tbefehl> now(records.begin(), records.end() - 1);
    // The new command takes its values from the window, so it is read back from the list, at index
    // 19, instead of being assumed.
    now.push_back(f.form->pumoliste.record(19));
    QCOMPARE(pictureImage(f.form->pumoliste), freshPicture(f.form->pumoliste, now, 20));
}

void TestViewCommands::steppingAndUpToHere()
{
    Fixture f;
    const std::vector<tbefehl> records = randomRecords(12, 5);
    f.append(records);
    Playback& playback = f.view().playback();
    // Position and picture are checked together, so a counter that moves without a redraw fails as
    // well.
    const auto shows = [&](std::size_t k) {
        return playback.position() == k
            && f.view().shownPicture() == freshPicture(f.form->pumoliste, records, k);
    };
    f.item("SchrittZurueck1")->trigger();
    QCOMPARE(playback.state(), Playback::State::paused);
    QVERIFY(shows(11));
    f.item("SchrittZurueck1")->trigger();
    f.item("SchrittZurueck1")->trigger();
    QVERIFY(shows(9));
    f.item("SchrittVor1")->trigger();
    QVERIFY(shows(10));
    // Choosing row 4 of the table (command 4) shows the first four commands.
    QTableView* table = f.form->StringGrid1;
    // Item views take mouse input on their viewport, and visualRect() is in viewport coordinates.
    // Key presses go to the table itself.
    const QRect cell = table->visualRect(table->model()->index(3, 1));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(playback.state(), Playback::State::paused);
    QVERIFY(shows(4));
    // Down arrow in the table: one more.
    QTest::keyClick(table, Qt::Key_Down);
    QVERIFY(shows(5));
    // Eight steps from 5 would reach 13, so this also checks that stepping forward ends at the 12
    // commands there are.
    for (int i = 0; i < 8; ++i)
        f.item("SchrittVor1")->trigger();
    QVERIFY(shows(12));
    // Stepping back from the first command stays at none.
    f.item("SchrittZurueck1")->trigger();
    // With the step before the loop this makes 16 steps back from 12, more than enough to run into
    // 0.
    for (int i = 0; i < 15; ++i)
        f.item("SchrittZurueck1")->trigger();
    QVERIFY(shows(0));
    // Playing on from a pause, then pausing again.
    f.item("Langsam1")->trigger();
    f.item("Abspielen1")->trigger();
    QCOMPARE(playback.state(), Playback::State::playing);
    f.item("Anhalten1")->trigger();
    QCOMPARE(playback.state(), Playback::State::paused);
}

void TestViewCommands::anyClickOrKeyStopsThePlayback_data()
{
    // The number selects a case of the switch in the test. A new row needs a case there, or
    // nothing would stop the playback and the row would fail.
    QTest::addColumn<int>("way");
    QTest::newRow("key in a field") << 0;
    QTest::newRow("click on the picture") << 1;
    QTest::newRow("click on the table") << 2;
    QTest::newRow("menu command that draws nothing") << 3;
    QTest::newRow("scroll bar moved") << 4;
    QTest::newRow("key in the table while paused") << 5;
}

void TestViewCommands::anyClickOrKeyStopsThePlayback()
{
    QFETCH(int, way);
    Fixture f;
    const std::vector<tbefehl> records = randomRecords(20, 9);
    f.append(records);
    // Taken before playing starts, as the picture that must be back once the playback has been
    // stopped.
    const QImage whole = pictureImage(f.form->pumoliste).copy();
    Playback& playback = f.view().playback();
    f.item("Langsam1")->trigger();
    f.item("Abspielen1")->trigger();
    QCOMPARE(playback.state(), Playback::State::playing);
    switch (way) {
    case 0:
        QTest::keyClick(f.form->Edit1, Qt::Key_5);
        break;
    case 1:
        QTest::mouseClick(f.form->PaintBox1, Qt::LeftButton, {}, QPoint(5, 5));
        break;
    // While playing, a click on the table stops the playback. In steppingAndUpToHere the same
    // click during a pause selects a position and leaves it paused.
    case 2:
        QTest::mouseClick(f.form->StringGrid1->viewport(), Qt::LeftButton, {}, QPoint(20, 5));
        break;
    case 3:
        f.form->Kopieren1->trigger();
        // The clipboard holds the whole drawing although playing had begun, so the playback's
        // partial picture must be gone before the copy is made.
        QCOMPARE(f.dialogs->clipboard.size(), 1);
        QCOMPARE(f.dialogs->clipboard.front(), whole);
        break;
    case 4:
        // Moving the bar turns the view, so the picture rightly differs from whole; the case
        // returns before that comparison. The state is polled, which allows the stop to arrive
        // through the event loop.
        f.form->ScrollBar1->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        QTRY_COMPARE(playback.state(), Playback::State::stopped);
        return;
    case 5:
        // Pauses first, so that the key is tested against a paused playback and not a running one.
        f.item("Anhalten1")->trigger();
        QTest::keyClick(f.form->StringGrid1, Qt::Key_Space);
        break;
    }
    QCOMPARE(playback.state(), Playback::State::stopped);
    QCOMPARE(f.view().shownPicture(), whole);
}

// The class is declared in this source file, so the moc output has to be included after it for its
// meta-object code to be compiled.
QTEST_MAIN(TestViewCommands)
#include "test_view_commands.moc"
