// The picture on a screen with more pixels than the layout's: run with QT_SCALE_FACTOR above 1.
// Lines are one device pixel wide where the projection puts them at the screen's resolution;
// copying keeps the picture at the drawing area's own size.

#include "engine/Redraw.h"
#include "qtpicture/PictureImage.h"
#include "ui/TPaintBox.h"
#include "ui/Vezodoziri3_U.h"
#include "ui/ViewCommands.h"

#include "FakeDialogs.h"
#include "WindowFixture.h"

#include <QAction>
#include <QCheckBox>
#include <QTest>

#include <cmath>
#include <cstddef>
#include <optional>
#include <random>
#include <vector>

namespace {

int nonBackgroundInColumn(const QImage& image, int x)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        n += image.pixel(x, y) != image.pixel(0, 0) ? 1 : 0;
    return n;
}

int nonBackgroundInRow(const QImage& image, int y)
{
    int n = 0;
    for (int x = 0; x < image.width(); ++x)
        n += image.pixel(x, y) != image.pixel(0, 0) ? 1 : 0;
    return n;
}

std::vector<tbefehl> randomRecords(std::size_t n, unsigned seed)
{
    std::mt19937 random(seed);
    std::vector<tbefehl> records;
    for (std::size_t i = 0; i < n; ++i) {
        const auto code = static_cast<std::uint8_t>(1 + random() % 8);
        const double value = code <= 2 ? 10.0 + static_cast<double>(random() % 60)
                                       : 15.0 * static_cast<double>(random() % 12);
        const TColor colours[] = { clBlack, clRed, clBlue, clGreen };
        records.push_back({ code, value, colours[random() % 4], random() % 5 != 0 });
    }
    return records;
}

// The first k records replayed onto a fresh list of the shown list's size times ratio, through
// a copy of the window's view turtle: the scale and the glyph times ratio, and the origin where
// it shows on the shown list's picture.
QImage freshSharpPicture(const TForm1& form, const std::vector<tbefehl>& records, std::size_t k,
                         double ratio)
{
    const tpumoliste& shown = form.pumoliste;
    const int w = shown.Width(), h = shown.Height();
    const int width = static_cast<int>(std::lround(w * ratio));
    const int height = static_cast<int>(std::lround(h * ratio));
    tpumoliste fresh;
    setUpPicture(fresh, width, height, shown.vg, shown.hg);
    fresh.zoom.scale = shown.zoom.scale * ratio;
    fresh.zoom.shiftX = (w / 2 + shown.zoom.shiftX) * ratio - width / 2;
    fresh.zoom.shiftY = (h / 2 + shown.zoom.shiftY) * ratio - height / 2;
    fresh.groesse = kGlyphSize * ratio;
    fresh.sichtbar = shown.sichtbar;
    for (std::size_t i = 0; i < k; ++i)
        fresh.anfuegen(records[i]);
    tpumo view = form.pumo;
    redraw(view, fresh, 0, 0, 0);
    QImage image = pictureImage(fresh).copy();
    image.setDevicePixelRatio(ratio);
    return image;
}

} // namespace

class TestSharpPicture : public QObject
{
    Q_OBJECT

private slots:
    void linesAreOneDevicePixelWide();
    void sharpPictureIsAFreshReplay();
};

void TestSharpPicture::linesAreOneDevicePixelWide()
{
    WindowFixture f(std::nullopt, false);
    const double ratio = f.form->PaintBox1->devicePixelRatioF();
    if (!(ratio > 1))
        QSKIP("needs QT_SCALE_FACTOR above 1");
    const double expected = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble();
    QCOMPARE(ratio, expected);

    // A line 100 to the right, then 50 up; no glyph.
    for (const tbefehl& b : { tbefehl { 1, 100, clBlack, true }, tbefehl { 4, 90, clBlack, true },
                              tbefehl { 1, 50, clRed, true } })
        f.form->pumoliste.anfuegen(b);
    f.form->CheckBox2->setChecked(false);
    f.form->CheckBox2Click();

    auto* view = f.form->findChild<ViewCommands*>("ViewCommands");
    const QImage shown = view->shownPicture();
    QCOMPARE(shown.devicePixelRatio(), ratio);
    QCOMPARE(shown.size(),
             QSize(static_cast<int>(std::lround(378 * ratio)),
                   static_cast<int>(std::lround(436 * ratio))));
    // Device coordinates: the origin at (189, 218) * ratio, one unit ratio device pixels.
    const int row = static_cast<int>(std::nearbyint(218 * ratio));
    const int column = static_cast<int>(std::nearbyint(289 * ratio));
    QCOMPARE(nonBackgroundInColumn(shown, static_cast<int>(std::nearbyint(239 * ratio))), 1);
    QCOMPARE(shown.pixel(static_cast<int>(std::nearbyint(239 * ratio)), row),
             QColor(Qt::black).rgb());
    QCOMPARE(nonBackgroundInRow(shown, static_cast<int>(std::nearbyint(193 * ratio))), 1);
    QCOMPARE(shown.pixel(column, static_cast<int>(std::nearbyint(193 * ratio))),
             QColor(Qt::red).rgb());
    // The horizontal line covers 100 * ratio + 1 device pixels of its row.
    QCOMPARE(nonBackgroundInRow(shown, row), static_cast<int>(std::lround(100 * ratio)) + 1);

    // What the drawing area paints is that picture.
    const QImage painted = f.form->PaintBox1->grab().toImage().convertToFormat(shown.format());
    QCOMPARE(painted.size(), shown.size());
    QVERIFY(painted == shown);

    // Copying gives the picture at the drawing area's size.
    f.form->Kopieren1->trigger();
    QCOMPARE(f.dialogs->clipboard.size(), 1);
    QCOMPARE(f.dialogs->clipboard.front().size(), QSize(378, 436));
    QCOMPARE(f.dialogs->clipboard.front(), pictureImage(f.form->pumoliste));
}

// Turned, zoomed and moved, with the glyph, during a paused playback, after taking a command back
// and after more commands: the picture the drawing area paints is that of a fresh replay at the
// screen's resolution.
void TestSharpPicture::sharpPictureIsAFreshReplay()
{
    WindowFixture f(std::nullopt, false);
    const double ratio = f.form->PaintBox1->devicePixelRatioF();
    if (!(ratio > 1))
        QSKIP("needs QT_SCALE_FACTOR above 1");
    auto* view = f.form->findChild<ViewCommands*>("ViewCommands");
    const auto painted = [&f](const QImage& like) {
        return f.form->PaintBox1->grab().toImage().convertToFormat(like.format());
    };

    std::vector<tbefehl> records = randomRecords(80, 5);
    for (const tbefehl& b : records)
        f.form->pumoliste.anfuegen(b);
    f.form->Neuzeichnen1->trigger();
    QCOMPARE(view->shownPicture(), freshSharpPicture(*f.form, records, records.size(), ratio));

    int position = 40;
    f.form->ScrollBar1Scroll(position);
    view->zoomIn();
    QTest::mousePress(f.form->PaintBox1, Qt::LeftButton, {}, QPoint(100, 100));
    QTest::mouseMove(f.form->PaintBox1, QPoint(117, 91));
    QTest::mouseRelease(f.form->PaintBox1, Qt::LeftButton, {}, QPoint(117, 91));
    QVERIFY(f.form->pumoliste.zoom.shiftX != 0);
    const QImage turned = freshSharpPicture(*f.form, records, records.size(), ratio);
    QCOMPARE(view->shownPicture(), turned);
    QCOMPARE(painted(turned), turned);

    // Paused: the first commands, then the whole drawing again.
    Playback& playback = view->playback();
    playback.stepForward();
    QCOMPARE(playback.state(), Playback::State::paused);
    for (const std::size_t k : { std::size_t { 30 }, std::size_t { 0 }, std::size_t { 61 } }) {
        playback.showUpTo(k);
        const QImage first = freshSharpPicture(*f.form, records, k, ratio);
        QCOMPARE(view->shownPicture(), first);
        QCOMPARE(painted(first), first);
    }
    playback.stop();
    QCOMPARE(view->shownPicture(), turned);

    // Fewer commands, and more.
    f.form->Button2Click();
    records.pop_back();
    QCOMPARE(view->shownPicture(), freshSharpPicture(*f.form, records, records.size(), ratio));
    for (const tbefehl& b : randomRecords(7, 9)) {
        f.form->pumoliste.anfuegen(b);
        records.push_back(b);
    }
    f.form->CheckBox2->setChecked(false);
    f.form->CheckBox2Click();
    const QImage more = freshSharpPicture(*f.form, records, records.size(), ratio);
    QCOMPARE(view->shownPicture(), more);
    QCOMPARE(painted(more), more);
}

QTEST_MAIN(TestSharpPicture)
#include "test_sharp_picture.moc"
