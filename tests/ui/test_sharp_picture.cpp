// The picture on a screen with more pixels than the layout's: run with QT_SCALE_FACTOR above 1.
// Lines are one device pixel wide where the projection puts them at the screen's resolution;
// copying keeps the picture at the drawing area's own size.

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
#include <optional>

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

} // namespace

class TestSharpPicture : public QObject
{
    Q_OBJECT

private slots:
    void linesAreOneDevicePixelWide();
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

QTEST_MAIN(TestSharpPicture)
#include "test_sharp_picture.moc"
