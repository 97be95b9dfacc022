/*
 * Drives a colour grid widget with synthetic mouse events and compares its foreground and
 * background picks, its Change signals and its painted cells with expected values. The helpers
 * turn a cell index into widget coordinates and a TColor into Qt's channel order. Mouse tests show
 * the grid and wait for its window before they press, whereas painting tests set the indices
 * directly and grab the widget. Tests share no state: a fresh grid starts with foreground 0 and
 * background 15, and the expected counts in the tables build on that start.
 */
#include "ui/TColorGrid.h"

#include <QApplication>
#include <QImage>
#include <QList>
#include <QMouseEvent>
#include <QPoint>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int kCell = TColorGrid::kCellSize;

// Cells are numbered row by row, four to a row. With 22-pixel cells, index 6 is column 2, row 1,
// so its centre is (2 * 22 + 11, 22 + 11) = (55, 33).
QPoint centreOf(int index)
{
    return QPoint((index % 4) * kCell + kCell / 2, (index / 4) * kCell + kCell / 2);
}

// Moves with a held button; QTest::mouseMove does not carry the buttons.
void dragTo(TColorGrid& grid, QPoint position, Qt::MouseButtons buttons)
{
    QMouseEvent move(QEvent::MouseMove, QPointF(position), QPointF(grid.mapToGlobal(position)),
                     Qt::NoButton, buttons, Qt::NoModifier);
    // sendEvent delivers before it returns and takes no ownership, so the event may live on the
    // stack and the grid has reacted when the caller goes on.
    QApplication::sendEvent(&grid, &move);
}

// TColor has red in its low byte, QRgb in bits 16 to 23, so the channels are taken apart and
// reassembled: olive 0x008080 becomes qRgb(128, 128, 0).
QRgb toRgb(TColor c)
{
    return qRgb(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                static_cast<int>((c >> 16) & 0xFF));
}

// The largest single channel difference, not a sum: silver against gray gives 192 - 128 = 64.
int channelDistance(QRgb a, QRgb b)
{
    return std::max({ std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                      std::abs(qBlue(a) - qBlue(b)) });
}

// The inside of a cell, clear of its frame.
QRect innerRect(int index)
{
    return QRect((index % 4) * kCell + 2, (index / 4) * kCell + 2, kCell - 4, kCell - 4);
}

// The largest difference between any pixel inside the cell and the cell's colour.
int largestDeviation(const QImage& image, int index)
{
    const QRgb cellColour = toRgb(TColorGrid::colour(index));
    const QRect inner = innerRect(index);
    int largest = 0;
    // QRect's bottom() and right() are the last pixels inside, hence <=. One contrasting pixel is
    // enough to raise the result.
    for (int y = inner.top(); y <= inner.bottom(); ++y)
        for (int x = inner.left(); x <= inner.right(); ++x)
            largest = std::max(largest, channelDistance(image.pixel(x, y), cellColour));
    return largest;
}

// grab() paints the widget even when it was never shown. One fixed format lets images be compared
// pixel by pixel.
QImage render(TColorGrid& grid)
{
    return grid.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace

class TestColorGrid : public QObject
{
    Q_OBJECT

private slots:
    void startState();
    void colourTable_data();
    void colourTable();
    void press_data();
    void press();
    void drag_data();
    void drag();
    void moveAfterReleasePicksNothing();
    void settersEmitNothing();
    void marksAreLegible_data();
    void marksAreLegible();
    void marksDifferByRole();
};

void TestColorGrid::startState()
{
    TColorGrid grid;
    QCOMPARE(grid.size(), QSize(88, 88));
    QCOMPARE(grid.ForegroundIndex(), 0);
    QCOMPARE(grid.BackgroundIndex(), 15);
    QCOMPARE(grid.ForegroundColor(), clBlack);
    QCOMPARE(grid.BackgroundColor(), clWhite);
}

void TestColorGrid::colourTable_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<TColor>("expected");
    // QTest wants a value of exactly the column's type; a bare 0x000000 would be an int, not a
    // TColor.
    QTest::newRow("0 black") << 0 << TColor { 0x000000 };
    QTest::newRow("3 olive") << 3 << TColor { 0x008080 };
    QTest::newRow("4 navy (blue in the high byte)") << 4 << TColor { 0x800000 };
    QTest::newRow("7 silver before gray") << 7 << TColor { 0xC0C0C0 };
    QTest::newRow("8 gray after silver") << 8 << TColor { 0x808080 };
    QTest::newRow("9 red (low byte)") << 9 << TColor { 0x0000FF };
    QTest::newRow("14 aqua") << 14 << TColor { 0xFFFF00 };
    QTest::newRow("15 white") << 15 << TColor { 0xFFFFFF };
}

void TestColorGrid::colourTable()
{
    QFETCH(int, index);
    QFETCH(TColor, expected);
    TColorGrid grid;
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QTest::mousePress(&grid, Qt::LeftButton, {}, centreOf(index));
    QTest::mouseRelease(&grid, Qt::LeftButton, {}, centreOf(index));
    QCOMPARE(grid.ForegroundColor(), expected);
}

void TestColorGrid::press_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<QPoint>("position");
    QTest::addColumn<int>("foreground");
    QTest::addColumn<int>("background");
    QTest::addColumn<int>("changes");

    // The last column counts Change signals. The left button moves the foreground, right and
    // middle the background, and a press on the index already held counts 0.
    QTest::newRow("left on cell 5") << int(Qt::LeftButton) << centreOf(5) << 5 << 15 << 1;
    // These two rows pin the cell borders: pixel 2 * kCell already belongs to column 2, while 2 *
    // kCell - 1 is still in column 1.
    QTest::newRow("left on top-left pixel of cell 6")
        << int(Qt::LeftButton) << QPoint(2 * kCell, kCell) << 6 << 15 << 1;
    QTest::newRow("left on bottom-right pixel of cell 5")
        << int(Qt::LeftButton) << QPoint(2 * kCell - 1, 2 * kCell - 1) << 5 << 15 << 1;
    QTest::newRow("right on cell 10") << int(Qt::RightButton) << centreOf(10) << 0 << 10 << 1;
    QTest::newRow("middle on cell 3") << int(Qt::MiddleButton) << centreOf(3) << 0 << 3 << 1;
    QTest::newRow("left on the foreground already set")
        << int(Qt::LeftButton) << centreOf(0) << 0 << 15 << 0;
    QTest::newRow("right on the background already set")
        << int(Qt::RightButton) << centreOf(15) << 0 << 15 << 0;
    QTest::newRow("left on the background cell")
        << int(Qt::LeftButton) << centreOf(15) << 15 << 15 << 1;
    QTest::newRow("right on the foreground cell")
        << int(Qt::RightButton) << centreOf(0) << 0 << 0 << 1;
}

void TestColorGrid::press()
{
    QFETCH(int, button);
    QFETCH(QPoint, position);
    QFETCH(int, foreground);
    QFETCH(int, background);
    QFETCH(int, changes);

    TColorGrid grid;
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    // Connected before the first press, so the count covers the whole gesture, release included.
    QSignalSpy spy(&grid, &TColorGrid::Change);
    const auto mouseButton = static_cast<Qt::MouseButton>(button);
    QTest::mousePress(&grid, mouseButton, {}, position);
    QTest::mouseRelease(&grid, mouseButton, {}, position);

    QCOMPARE(grid.ForegroundIndex(), foreground);
    QCOMPARE(grid.BackgroundIndex(), background);
    QCOMPARE(spy.count(), changes);
}

void TestColorGrid::drag_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<QPoint>("start");
    QTest::addColumn<QList<QPoint>>("moves");
    QTest::addColumn<int>("foreground");
    QTest::addColumn<int>("background");
    QTest::addColumn<int>("changes");

    // The press on cell 0 changes nothing, as 0 is already the foreground; cells 1, 2 and 3 give
    // one signal each and the second point within cell 1 none, so 3.
    QTest::newRow("left along row 0, staying in a cell emits nothing")
        << int(Qt::LeftButton) << centreOf(0)
        << QList<QPoint> { centreOf(1), centreOf(1) + QPoint(3, 3), centreOf(2), centreOf(3) } << 3
        << 15 << 3;
    QTest::newRow("right on a new cell and over two more")
        << int(Qt::RightButton) << centreOf(4) << QList<QPoint> { centreOf(5), centreOf(9) } << 0
        << 9 << 3;
    QTest::newRow("left back to where it started")
        << int(Qt::LeftButton) << centreOf(6) << QList<QPoint> { centreOf(7), centreOf(6) } << 6
        << 15 << 3;
    // Positions outside are clamped per axis: (300, 30) keeps row 30 / 22 = 1 and takes column 3,
    // so cell 1 * 4 + 3 = 7. Press and move make 2 changes.
    QTest::newRow("outside to the right: last column")
        << int(Qt::LeftButton) << centreOf(4) << QList<QPoint> { QPoint(300, 30) } << 7 << 15 << 2;
    QTest::newRow("outside above and left: cell 0")
        << int(Qt::RightButton) << centreOf(5) << QList<QPoint> { QPoint(-40, -40) } << 0 << 0 << 2;
    QTest::newRow("outside below: bottom row")
        << int(Qt::LeftButton) << centreOf(1) << QList<QPoint> { QPoint(30, 500) } << 13 << 15 << 2;
    QTest::newRow("far outside bottom-right: cell 15")
        << int(Qt::RightButton) << centreOf(0) << QList<QPoint> { QPoint(100000, 100000) } << 0
        << 15 << 2;
    QTest::newRow("just left of the grid in row 2: cell 8")
        << int(Qt::LeftButton) << centreOf(10) << QList<QPoint> { QPoint(-1, 2 * kCell + 3) } << 8
        << 15 << 2;
}

void TestColorGrid::drag()
{
    QFETCH(int, button);
    QFETCH(QPoint, start);
    QFETCH(QList<QPoint>, moves);
    QFETCH(int, foreground);
    QFETCH(int, background);
    QFETCH(int, changes);

    TColorGrid grid;
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QSignalSpy spy(&grid, &TColorGrid::Change);
    const auto mouseButton = static_cast<Qt::MouseButton>(button);
    QTest::mousePress(&grid, mouseButton, {}, start);
    for (const QPoint& p : moves)
        dragTo(grid, p, mouseButton);
    // last() needs a non-empty list, so a row must hold at least one move.
    QTest::mouseRelease(&grid, mouseButton, {}, moves.last());

    QCOMPARE(grid.ForegroundIndex(), foreground);
    QCOMPARE(grid.BackgroundIndex(), background);
    QCOMPARE(spy.count(), changes);
}

void TestColorGrid::moveAfterReleasePicksNothing()
{
    TColorGrid grid;
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QSignalSpy spy(&grid, &TColorGrid::Change);
    QTest::mousePress(&grid, Qt::LeftButton, {}, centreOf(2));
    QTest::mouseRelease(&grid, Qt::LeftButton, {}, centreOf(2));
    dragTo(grid, centreOf(9), Qt::NoButton);
    // A stray move that claims a button other than the one pressed does not pick either.
    QTest::mousePress(&grid, Qt::RightButton, {}, centreOf(12));
    dragTo(grid, centreOf(13), Qt::LeftButton);
    // Releasing over cell 13 picks nothing either: the background stays 12, and the two presses
    // account for both signals.
    QTest::mouseRelease(&grid, Qt::RightButton, {}, centreOf(13));

    QCOMPARE(grid.ForegroundIndex(), 2);
    QCOMPARE(grid.BackgroundIndex(), 12);
    QCOMPARE(spy.count(), 2);
}

void TestColorGrid::settersEmitNothing()
{
    TColorGrid grid;
    QSignalSpy spy(&grid, &TColorGrid::Change);
    grid.setForegroundIndex(9);
    grid.setBackgroundIndex(3);
    // Indices outside 0 to 15 are ignored, so 9 (red) and 3 (olive) remain.
    grid.setForegroundIndex(16);
    grid.setBackgroundIndex(-1);
    QCOMPARE(spy.count(), 0);
    QCOMPARE(grid.ForegroundColor(), clRed);
    QCOMPARE(grid.BackgroundColor(), clOlive);
}

void TestColorGrid::marksAreLegible_data()
{
    QTest::addColumn<int>("foreground");
    QTest::addColumn<int>("background");
    for (int i = 0; i < 16; ++i) {
        // An offset of 7 modulo 16 never gives i itself (12 pairs with 3), so these rows mark two
        // different cells; the next row puts both roles on one.
        const int other = (i + 7) % 16;
        QTest::addRow("VG on %d, HG on %d", i, other) << i << other;
        QTest::addRow("VH on %d", i) << i << i;
    }
}

void TestColorGrid::marksAreLegible()
{
    QFETCH(int, foreground);
    QFETCH(int, background);
    TColorGrid grid;
    grid.setForegroundIndex(foreground);
    grid.setBackgroundIndex(background);
    const QImage image = render(grid);
    // At 88 x 88, image pixels match widget coordinates, which innerRect relies on.
    QCOMPARE(image.size(), QSize(88, 88));

    for (int index = 0; index < 16; ++index) {
        const bool marked = index == foreground || index == background;
        const int deviation = largestDeviation(image, index);
        // A marked cell needs a pixel at least 100 away in some channel, which even mid-gray
        // allows: 128 to black, 127 to white. Unmarked cells must match their colour exactly.
        if (marked)
            QVERIFY2(
                deviation >= 100,
                qPrintable(QString("cell %1 mark hard to read (%2)").arg(index).arg(deviation)));
        else
            QVERIFY2(deviation == 0, qPrintable(QString("cell %1 not plain").arg(index)));
    }
}

// Uses one cell for all three images, so the cell colour is equal and a difference can come only
// from the mark.
void TestColorGrid::marksDifferByRole()
{
    constexpr int cell = 10;
    const QRect inner = innerRect(cell);
    TColorGrid grid;
    grid.setForegroundIndex(cell);
    const QImage vg = render(grid).copy(inner);
    // Moves the foreground away first, leaving cell 10 with the background role alone; the last
    // step brings it back for both roles.
    grid.setForegroundIndex(0);
    grid.setBackgroundIndex(cell);
    const QImage hg = render(grid).copy(inner);
    grid.setForegroundIndex(cell);
    const QImage vh = render(grid).copy(inner);

    QVERIFY(vg != hg);
    QVERIFY(vg != vh);
    QVERIFY(hg != vh);
}

// Supplies main with the application object a widget needs. The moc output must follow the class,
// because Q_OBJECT stands in a .cpp.
QTEST_MAIN(TestColorGrid)
#include "test_colorgrid.moc"
