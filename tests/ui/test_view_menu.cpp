/*
 * Drives the main window through its menu, scroll bars and colour grid, and checks the list,
 * picture, view and files left behind. Each test builds its own Fixture, so no window state passes
 * from one test to the next. Dialogs are answered from queues in f.dialogs: an answer has to be
 * queued before the action that asks for it is triggered, and messages and requests are read back
 * from there afterwards. The expected turns come from Frame, a small matrix model that is stepped
 * alongside the real view. Real files are written only into temporary folders.
 */
#include "ui/TColorGrid.h"
#include "ui/TDialogs.h"
#include "ui/Vezodoziri3_U.h"

#include "FakeDialogs.h"
#include "WindowFixture.h"
#include "WindowTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <array>
#include <cmath>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

// QFETCH and addColumn carry values through QVariant, which needs tvektor registered. The macro
// has to stand at global scope and before the first addColumn<tvektor>.
Q_DECLARE_METATYPE(tvektor)

namespace {

struct Fixture : WindowFixture
{
    // No decimal separator is handed over, because no test in this program types a number into the
    // window; commands come from the records below or from files.
    Fixture()
        : WindowFixture(std::nullopt, false)
    {
    }
};

// The fields are befehl, wert, farbe and stift, in that order. A to D have different colours, so a
// colour found in the picture tells which record was drawn. The fractions -12.5 and 45.25 are
// exact as doubles, so a record read back from a file can be compared without rounding trouble.
constexpr tbefehl kRecordA { 1, 50, clRed, true };
constexpr tbefehl kRecordB { 3, 90, clGreen, true };
constexpr tbefehl kRecordC { 2, -12.5, clBlack, false };
constexpr tbefehl kRecordD { 1, 70, clBlue, true };
constexpr tbefehl kRecordE { 8, 45.25, clFuchsia, false };

// Looks for one exact colour and stops at the first hit. When the colour is absent the whole
// picture is read, and a picture without pixels gives false.
bool pictureHas(const tpumo& picture, TColor colour)
{
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x)
            if (picture.Canvas().Pixel(x, y) == colour)
                return true;
    return false;
}

// Plays a full click on one cell of the grid. The events live on the stack, which sendEvent allows
// because it delivers them before it returns; the effects of the click can therefore be checked
// right after the call.
void clickCell(TColorGrid* grid, int index, Qt::MouseButton button)
{
    // The cells are 22 pixels wide and high, four to a row, and 11 leads to the middle of a cell.
    // Index 9 is column 1 of row 2, so the point is (33, 55).
    const QPointF at((index % 4) * 22 + 11, (index / 4) * 22 + 11);
    QMouseEvent press(QEvent::MouseButtonPress, at, grid->mapToGlobal(at), button, button,
                      Qt::NoModifier);
    QApplication::sendEvent(grid, &press);
    // A release event reports the buttons still held afterwards, hence NoButton here although the
    // press names the button twice.
    QMouseEvent release(QEvent::MouseButtonRelease, at, grid->mapToGlobal(at), button, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(grid, &release);
}

// Any number other than 1 and 2 gives ScrollBar3, so callers must keep to 1 to 3.
QScrollBar* barNumber(const TForm1& form, int n)
{
    return n == 1 ? form.ScrollBar1 : n == 2 ? form.ScrollBar2 : form.ScrollBar3;
}

// Bar numbers and axes are crossed: bar 1 belongs to winkel_y and bar 2 to winkel_x. rotationFor
// uses the same pairing, and the two must change together.
double fieldOfBar(const TForm1& form, int n)
{
    return n == 1 ? form.winkel_y : n == 2 ? form.winkel_x : form.winkel_z;
}

// The view's frame as an independent model: rotation matrices written out from the right-hand
// rule (about +x and +y, and about -z so that z turns clockwise as the viewer sees it), not
// from the turtle's own turning code.
struct Frame
{
    // The untouched frame lies along the axes, as the view of a new window does. A test must
    // therefore start turning both from a fresh Fixture.
    tvektor richtung { 1, 0, 0 };
    tvektor links { 0, 1, 0 };
    tvektor oben { 0, 0, 1 };
};

using Matrix = std::array<std::array<double, 3>, 3>;

// Multiplies the matrix by v as a column vector; each row of m gives one component of the result.
tvektor times(const Matrix& m, const tvektor& v)
{
    return { m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z,
             m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
             m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z };
}

Matrix rotationFor(int bar, double degrees)
{
    // Degrees become radians with pi taken from acos(-1). At 90 degrees the cosine comes out as a
    // tiny number instead of 0, so results have to be compared with near and not with ==.
    const double r = degrees * std::acos(-1.0) / 180;
    const double c = std::cos(r);
    const double s = std::sin(r);
    // With 90 degrees c is 0 and s is 1, so links (0, 1, 0) becomes (0, 0, 1).
    if (bar == 2) // about +x
        return { { { 1, 0, 0 }, { 0, c, -s }, { 0, s, c } } };
    // With 90 degrees richtung (1, 0, 0) becomes (0, 0, -1).
    if (bar == 1) // about +y
        return { { { c, 0, s }, { 0, 1, 0 }, { -s, 0, c } } };
    // The sign of s is the opposite of the usual matrix about +z. With 90 degrees richtung (1, 0,
    // 0) becomes (0, -1, 0), down the picture.
    return { { { c, s, 0 }, { -s, c, 0 }, { 0, 0, 1 } } }; // about -z
}

// Each new matrix is applied to the vectors as they already stand, so every turn is about the
// fixed axes of the viewer and not about the turned frame. The order of calls matters. The degrees
// are the change since the last call, not the position of the bar.
void turnReference(Frame& frame, int bar, double degrees)
{
    const Matrix m = rotationFor(bar, degrees);
    frame.richtung = times(m, frame.richtung);
    frame.links = times(m, frame.links);
    frame.oben = times(m, frame.oben);
}

// The position is compared as well, since turning the view must leave the turtle at the origin.
bool sameFrame(const tpumo& view, const Frame& frame)
{
    return near(view.richtung, frame.richtung) && near(view.links, frame.links)
        && near(view.oben, frame.oben) && near(view.pos, tvektor { 0, 0, 0 });
}

QString describe(const tvektor& v)
{
    return QString("(%1, %2, %3)").arg(v.x).arg(v.y).arg(v.z);
}

// One user action on a scroll bar, written as in the test tables.
void perform(QScrollBar* bar, const QString& step)
{
    // The five characters of "drag " are cut off and the rest is the target position, sign
    // included: "drag -20" gives -20. Several drags in a row are one long drag, because the slider
    // stays down until "release".
    if (step.startsWith("drag ")) {
        // The slider has to be down before it moves, because Qt emits sliderMoved only while it is
        // held.
        bar->setSliderDown(true);
        bar->setSliderPosition(step.mid(5).toInt());
    } else if (step == "release") {
        // Letting go must not turn the view again; the tables expect a turn of 0 for this step.
        bar->setSliderDown(false);
    } else if (step == "arrow+") {
        // triggerAction reports the step through actionTriggered, as a real click on the arrow
        // does. A plain setValue would not, which is what programSetPositionCallsNothing relies
        // on.
        bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    } else if (step == "arrow-") {
        bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
    } else if (step == "page+") {
        bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    } else if (step == "page-") {
        bar->triggerAction(QAbstractSlider::SliderPageStepSub);
    } else if (step == "max") {
        bar->triggerAction(QAbstractSlider::SliderToMaximum);
    } else if (step == "min") {
        bar->triggerAction(QAbstractSlider::SliderToMinimum);
    } else {
        // QFAIL marks the test as failed but leaves only this function, so the calling test runs
        // on with its next step.
        QFAIL(qPrintable("unknown step " + step));
    }
}

// dateiname holds the path as bytes in the encoding of the file system. Going through encodeName
// makes the comparison hold for folders with umlauts too.
std::string bytes(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

// Lets a list of its own write the file, so the content has the format the window reads. Each
// record takes 24 bytes, which the size checks below count on.
void writeRecords(const QString& path, std::initializer_list<tbefehl> records)
{
    tpumoliste list;
    for (const tbefehl& b : records)
        list.anfuegen(b);
    // speichern takes its target from dateiname, so the name has to be set before the call.
    list.dateiname = bytes(path);
    list.speichern();
}

// Hidden files are listed too, so a stray ".pmo" in the folder would be noticed. Subfolders are
// left out.
QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot ending in _data fills the
// table for the slot of the same name, which then runs once per row.
class TestViewMenu : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void scrolling_data();
    void scrolling();
    void quarterTurnsGiveExactAxes_data();
    void quarterTurnsGiveExactAxes();
    void rotationsDoNotCommuteAndNeuZeichnenRestores();
    void programSetPositionCallsNothing();
    void backgroundChangeRedrawsWithInverseGlyph_data();
    void backgroundChangeRedrawsWithInverseGlyph();
    void foregroundChangeDoesNotRedraw();
    void glyphVisibility();

    void savingNames_data();
    void savingNames();
    void rootFolderNames_data();
    void rootFolderNames();
    void saveThenOpenRoundTrip();
    void openAppendsAndResetsView();
    void openRefused_data();
    void openRefused();
    void saveFailureShowsMessage_data();
    void saveFailureShowsMessage();
    void cancelledDialogsChangeNothing();
    void copyPutsPictureOnClipboard();
    void clearAllEmptiesAndResets();
    void infoBox();
    void quitClosesAndEmpties();
};

void TestViewMenu::initTestCase()
{
    // Runs once before all tests. File dialogs are then Qt's own widgets instead of those of the
    // desktop.
    QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
}

// Each row pairs the steps with the turn that each step must cause. A turn is the difference
// between the new and the old position: drags to 10, 45 and 90 give 10, 35 and 45.
void TestViewMenu::scrolling_data()
{
    QTest::addColumn<int>("bar");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QList<int>>("turns");

    QTest::newRow("ScrollBar2 dragged 0, 10, 45, 90 turns about x by the differences")
        << 2 << QStringList { "drag 10", "drag 45", "drag 90", "release" }
        << QList<int> { 10, 35, 45, 0 };
    QTest::newRow("ScrollBar1 arrows turn about y by 1")
        << 1 << QStringList { "arrow+", "arrow+", "arrow-", "arrow-", "arrow-" }
        << QList<int> { 1, 1, -1, -1, -1 };
    QTest::newRow("ScrollBar3 trough clicks turn about z by 1")
        << 3 << QStringList { "page+", "page-", "page-" } << QList<int> { 1, -1, -1 };
    // From the start at 0 the first jump is 180 degrees; from one end to the other it is the full
    // 360.
    QTest::newRow("ScrollBar2 jumps to either end")
        << 2 << QStringList { "max", "min", "max" } << QList<int> { 180, -360, 360 };
    QTest::newRow("ScrollBar1 at its end: the arrow towards it turns nothing")
        << 1 << QStringList { "max", "arrow+", "min", "arrow-" } << QList<int> { 180, 0, -360, 0 };
    // The second "drag 15" goes where the slider already is and must turn nothing. From 15 to -180
    // the difference is -195.
    QTest::newRow("ScrollBar3 dragged back and forth")
        << 3 << QStringList { "drag -20", "drag 15", "drag 15", "drag -180", "release" }
        << QList<int> { -20, 35, 0, -195, 0 };
}

void TestViewMenu::scrolling()
{
    QFETCH(int, bar);
    QFETCH(QStringList, steps);
    QFETCH(QList<int>, turns);
    // The loop indexes both lists with one counter, so a table row with uneven lengths has to stop
    // here.
    QCOMPARE(steps.size(), turns.size());

    Fixture f;
    TForm1& form = *f.form;
    QScrollBar* const scrollBar = barNumber(form, bar);
    Frame reference;
    for (qsizetype i = 0; i < steps.size(); ++i) {
        perform(scrollBar, steps[i]);
        turnReference(reference, bar, turns[i]);
        // Compared after every step, so a failure names the step at which view and model part.
        QVERIFY2(sameFrame(form.pumo, reference), qPrintable("after step " + steps[i]));
        // A turn of 360 degrees leaves the frame as it was, so the frame alone could not tell a
        // jump between the ends from no turn. The stored angle can.
        QCOMPARE(fieldOfBar(form, bar), double(scrollBar->value()));
    }
}

// These rows give the axes as plain numbers, which checks the signs and the order of turns without
// the matrices used by scrolling.
void TestViewMenu::quarterTurnsGiveExactAxes_data()
{
    QTest::addColumn<QStringList>("drags"); // "<bar> <position>", each followed by a release
    QTest::addColumn<tvektor>("richtung");
    QTest::addColumn<tvektor>("links");
    QTest::addColumn<tvektor>("oben");

    // +x points right, +y up the picture, +z towards the viewer.
    QTest::newRow("x +90: links to +z, oben to -y") << QStringList { "2 90" } << tvektor { 1, 0, 0 }
                                                    << tvektor { 0, 0, 1 } << tvektor { 0, -1, 0 };
    QTest::newRow("x -90: links to -z, oben to +y")
        << QStringList { "2 -90" } << tvektor { 1, 0, 0 } << tvektor { 0, 0, -1 }
        << tvektor { 0, 1, 0 };
    QTest::newRow("y +90: richtung to -z, oben to +x")
        << QStringList { "1 90" } << tvektor { 0, 0, -1 } << tvektor { 0, 1, 0 }
        << tvektor { 1, 0, 0 };
    QTest::newRow("z +90 turns clockwise: richtung down the picture, links to +x")
        << QStringList { "3 90" } << tvektor { 0, -1, 0 } << tvektor { 1, 0, 0 }
        << tvektor { 0, 0, 1 };
    // links goes from (0, 1, 0) to (0, 0, 1) by the first turn and on to (1, 0, 0) by the second.
    // The next row makes the same turns in the other order and ends in a different frame.
    QTest::newRow("x +90 then y +90") << QStringList { "2 90", "1 90" } << tvektor { 0, 0, -1 }
                                      << tvektor { 1, 0, 0 } << tvektor { 0, -1, 0 };
    QTest::newRow("y +90 then x +90") << QStringList { "1 90", "2 90" } << tvektor { 0, 1, 0 }
                                      << tvektor { 0, 0, 1 } << tvektor { 1, 0, 0 };
    QTest::newRow("x 180: links and oben reversed")
        << QStringList { "2 180" } << tvektor { 1, 0, 0 } << tvektor { 0, -1, 0 }
        << tvektor { 0, 0, -1 };
}

void TestViewMenu::quarterTurnsGiveExactAxes()
{
    QFETCH(QStringList, drags);
    QFETCH(tvektor, richtung);
    QFETCH(tvektor, links);
    QFETCH(tvektor, oben);

    Fixture f;
    TForm1& form = *f.form;
    for (const QString& drag : drags) {
        // "2 90" splits at the blank into bar 2 and position 90.
        QScrollBar* const bar = barNumber(form, drag.section(' ', 0, 0).toInt());
        perform(bar, "drag " + drag.section(' ', 1, 1));
        perform(bar, "release");
    }
    const tpumo& view = form.pumo;
    QVERIFY2(near(view.richtung, richtung), qPrintable("richtung " + describe(view.richtung)));
    QVERIFY2(near(view.links, links), qPrintable("links " + describe(view.links)));
    QVERIFY2(near(view.oben, oben), qPrintable("oben " + describe(view.oben)));
    QVERIFY2(near(view.pos, tvektor { 0, 0, 0 }), qPrintable("pos " + describe(view.pos)));
}

// Turns x by 30, y by 30, then both back in the same order. All bars stand at 0 again, yet the
// view differs from the start, because each turn back acts on a frame that the other bar has
// turned in between. Only Neuzeichnen1 brings the start view back.
void TestViewMenu::rotationsDoNotCommuteAndNeuZeichnenRestores()
{
    Fixture f;
    TForm1& form = *f.form;
    form.pumoliste.anfuegen(kRecordA);
    form.Zeichnen(0, 0, 0);
    const tpumo start = form.pumo;
    const tpumoliste startPicture = form.pumoliste;

    perform(form.ScrollBar2, "drag 30");
    perform(form.ScrollBar2, "release");
    perform(form.ScrollBar1, "drag 30");
    perform(form.ScrollBar1, "release");
    perform(form.ScrollBar2, "drag 0");
    perform(form.ScrollBar2, "release");
    perform(form.ScrollBar1, "drag 0");
    perform(form.ScrollBar1, "release");
    QCOMPARE(form.ScrollBar1->value(), 0);
    QCOMPARE(form.ScrollBar2->value(), 0);
    QVERIFY(!sameView(form.pumo, start));

    // Moves the third bar off 0, so that the checks below see a bar really being set back.
    perform(form.ScrollBar3, "page+");
    form.Neuzeichnen1->trigger();
    QVERIFY(sameView(form.pumo, start));
    for (int n = 1; n <= 3; ++n)
        QCOMPARE(barNumber(form, n)->value(), 0);
    QCOMPARE(form.winkel_x, 0.0);
    QCOMPARE(form.winkel_y, 0.0);
    QCOMPARE(form.winkel_z, 0.0);
    // Redrawing replays the command without storing it a second time.
    QCOMPARE(form.pumoliste.count(), std::size_t { 1 });
    // Samples every seventh pixel in both directions, which keeps the number of comparisons low.
    for (int y = 0; y < startPicture.Height(); y += 7)
        for (int x = 0; x < startPicture.Width(); x += 7)
            QCOMPARE(form.pumoliste.Canvas().Pixel(x, y), startPicture.Canvas().Pixel(x, y));
}

// setValue moves a bar without a user action, so neither view nor angle may follow. The window
// depends on this when it sets its bars back to 0: otherwise each reset would turn the view once
// more.
void TestViewMenu::programSetPositionCallsNothing()
{
    Fixture f;
    TForm1& form = *f.form;
    const tpumo start = form.pumo;
    form.ScrollBar2->setValue(50);
    form.ScrollBar1->setValue(-50);
    form.ScrollBar3->setValue(180);
    QVERIFY(sameView(form.pumo, start));
    QCOMPARE(form.winkel_x, 0.0);
    QCOMPARE(form.winkel_y, 0.0);
    QCOMPARE(form.winkel_z, 0.0);
}

void TestViewMenu::backgroundChangeRedrawsWithInverseGlyph_data()
{
    QTest::addColumn<int>("cell");
    QTest::addColumn<TColor>("background");
    QTest::addColumn<TColor>("glyph");
    // The glyph is expected in the opposite colour, so that it stands out: red has full red and no
    // green or blue, aqua is the reverse.
    QTest::newRow("red: aqua glyph") << 9 << clRed << clAqua;
    QTest::newRow("olive: blue glyph") << 3 << clOlive << clBlue;
    QTest::newRow("gray: black glyph") << 8 << clGray << clBlack;
    // Here background and drawing colour are the same, and the glyph still shows because its
    // colour follows the background and not vg.
    QTest::newRow("black, the foreground too: white glyph") << 0 << clBlack << clWhite;
}

void TestViewMenu::backgroundChangeRedrawsWithInverseGlyph()
{
    QFETCH(int, cell);
    QFETCH(TColor, background);
    QFETCH(TColor, glyph);

    Fixture f;
    TForm1& form = *f.form;
    form.pumoliste.anfuegen(kRecordB);
    form.Zeichnen(0, 0, 0);
    // If the corner already had the new colour, the check after the click would prove nothing.
    QVERIFY(form.pumoliste.Canvas().Pixel(0, 0) != background);

    // The right button picks the background and the left one the foreground.
    clickCell(form.ColorGrid1, cell, Qt::RightButton);

    QCOMPARE(form.ColorGrid1->BackgroundIndex(), cell);
    QCOMPARE(form.pumoliste.hg, background);
    QCOMPARE(form.pumoliste.vg, clBlack);
    QCOMPARE(form.pumoliste.Canvas().Pixel(0, 0), background);
    // The field and the pixels are both checked, since the right colour could be stored without
    // being drawn.
    QCOMPARE(form.pumoliste.symbolfarbe, glyph);
    QVERIFY(pictureHas(form.pumoliste, glyph));
    QCOMPARE(form.pumoliste.count(), std::size_t { 1 });
}

void TestViewMenu::foregroundChangeDoesNotRedraw()
{
    Fixture f;
    TForm1& form = *f.form;
    // A mark that any redraw would wipe out.
    TCanvas& canvas = form.pumoliste.Canvas();
    // A line back to its own starting point marks the single pixel (2, 2), far from the glyph at
    // the centre.
    canvas.Pen.Color = clLime;
    canvas.MoveTo(2, 2);
    canvas.LineTo(2, 2);

    clickCell(form.ColorGrid1, 9, Qt::LeftButton);
    QCOMPARE(form.pumoliste.vg, clRed);
    QCOMPARE(form.pumoliste.hg, clWhite);
    QCOMPARE(canvas.Pixel(2, 2), clLime);

    // The counter-test: a new background does redraw, so the mark gives way to aqua. The
    // foreground chosen before has to survive this.
    clickCell(form.ColorGrid1, 14, Qt::RightButton);
    QCOMPARE(form.pumoliste.vg, clRed);
    QCOMPARE(canvas.Pixel(2, 2), clAqua);
}

void TestViewMenu::glyphVisibility()
{
    Fixture f;
    TForm1& form = *f.form;
    // The list is empty, so any black in the picture comes from the glyph alone.
    QVERIFY(pictureHas(form.pumoliste, clBlack));
    perform(form.ScrollBar2, "drag 25");
    const tpumo turned = form.pumo;

    // click() behaves like the user and emits clicked, which setChecked would not do.
    form.CheckBox2->click();
    QVERIFY(!form.CheckBox2->isChecked());
    QVERIFY(!pictureHas(form.pumoliste, clBlack));
    // Hiding the glyph redraws the picture but must keep the turn made before.
    QVERIFY(sameView(form.pumo, turned));

    form.CheckBox2->click();
    QVERIFY(pictureHas(form.pumoliste, clBlack));
}

void TestViewMenu::savingNames_data()
{
    QTest::addColumn<QString>("subfolder");
    QTest::addColumn<QString>("typed");
    // expectedName is what Dateiname returns: a slash and the bare name, without folder or
    // extension. A refused name leaves just the slash. An empty expectedFile marks the rows in
    // which saving must be refused.
    QTest::addColumn<QString>("expectedName");
    QTest::addColumn<QString>("expectedFile");

    // Only what the window adds to the name rules: the chosen path as the dialog hands it over,
    // its encoding, the extension it appends and the error box. The name rules themselves are
    // tested on their own.
    QTest::newRow("typed without extension") << ""
                                             << "Haus"
                                             << "/Haus"
                                             << "Haus.pmo";
    QTest::newRow("upper-case extension") << ""
                                          << "Haus.PMO"
                                          << "/Haus"
                                          << "Haus.pmo";
    QTest::newRow("space in the folder") << "mit Leerzeichen"
                                         << "Haus.pmo"
                                         << "/Haus"
                                         << "Haus.pmo";
    QTest::newRow("umlaut in the folder") << "Übungen ä"
                                          << "Bild_2.pmo"
                                          << "/Bild_2"
                                          << "Bild_2.pmo";
    QTest::newRow("doubled slash and dot in the chosen name") << ""
                                                              << "/./Haus.pmo"
                                                              << "/Haus"
                                                              << "Haus.pmo";
    QTest::newRow("refused: starts with an umlaut") << ""
                                                    << "Übung.pmo"
                                                    << "/"
                                                    << "";
    QTest::newRow("refused in a folder with a space") << "mit Leerzeichen"
                                                      << "-x.pmo"
                                                      << "/"
                                                      << "";
}

void TestViewMenu::savingNames()
{
    QFETCH(QString, subfolder);
    QFETCH(QString, typed);
    QFETCH(QString, expectedName);
    QFETCH(QString, expectedFile);

    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString folder = subfolder.isEmpty() ? tmp.path() : tmp.filePath(subfolder);
    QVERIFY(QDir().mkpath(folder));
    // Joined as plain text, so that a doubled slash or a dot in the typed name reaches the window
    // as it is.
    const QString chosen = folder + "/" + typed;

    Fixture f;
    TForm1& form = *f.form;
    QCOMPARE(form.Dateiname(chosen), expectedName);

    form.pumoliste.anfuegen(kRecordA);
    form.pumoliste.anfuegen(kRecordB);
    f.dialogs->saveAnswers.push_back(chosen);
    form.Speichern1->trigger();

    if (expectedFile.isEmpty()) {
        QCOMPARE(form.fehler, 4);
        QCOMPARE(f.dialogs->messages.size(), std::size_t { 1 });
        QCOMPARE(f.dialogs->messages[0].text, QString("Unzulässiger Dateiname!"));
        QCOMPARE(f.dialogs->messages[0].caption, QString("Fehler"));
        // A refused name is still stored in dateiname, as the bare slash without the folder.
        QCOMPARE(form.pumoliste.dateiname, bytes(expectedName));
        QCOMPARE(filesIn(folder), QStringList {});
    } else {
        QVERIFY(f.dialogs->messages.empty());
        QCOMPARE(filesIn(folder), QStringList { expectedFile });
        // Two records of 24 bytes each.
        QCOMPARE(QFileInfo(folder + "/" + expectedFile).size(), 48);
        QCOMPARE(form.pumoliste.dateiname, bytes(folder + "/" + expectedFile));
    }
    QCOMPARE(form.pumoliste.count(), std::size_t { 2 });
}

// In the root folder the path already ends with its slash, so the expected names come without one.
// "mein Haus.pmo" shows that the name ends at the first blank.
void TestViewMenu::rootFolderNames_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("expectedName");
    QTest::addColumn<bool>("refused");
    QTest::newRow("Haus.pmo: no slash doubled") << "/Haus.pmo"
                                                << "Haus" << false;
    QTest::newRow("mein Haus.pmo") << "/mein Haus.pmo"
                                   << "mein" << false;
    QTest::newRow("empty name refused, no hidden /.pmo") << "/.pmo"
                                                         << "" << true;
    QTest::newRow("umlaut first refused") << "/Übung.pmo"
                                          << "" << true;
}

void TestViewMenu::rootFolderNames()
{
    QFETCH(QString, chosen);
    QFETCH(QString, expectedName);
    QFETCH(bool, refused);

    Fixture f;
    TForm1& form = *f.form;
    QCOMPARE(form.Dateiname(chosen), expectedName);
    if (!refused)
        return; // an accepted name would write into the root folder itself

    // The root folder belongs to the machine and may already hold such a file. The test therefore
    // compares before and after instead of demanding that there is none.
    const bool existedBefore = QFileInfo::exists("/.pmo");
    f.dialogs->saveAnswers.push_back(chosen);
    form.Speichern1->trigger();
    QCOMPARE(form.fehler, 4);
    QCOMPARE(f.dialogs->messages.size(), std::size_t { 1 });
    QCOMPARE(f.dialogs->messages[0].text, QString("Unzulässiger Dateiname!"));
    QCOMPARE(QFileInfo::exists("/.pmo"), existedBefore);
}

void TestViewMenu::saveThenOpenRoundTrip()
{
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString path = tmp.filePath("Haus.pmo");

    Fixture f;
    TForm1& form = *f.form;
    for (const tbefehl& b : { kRecordA, kRecordB, kRecordC })
        form.pumoliste.anfuegen(b);
    // The extension .txt is replaced, so the file appears as Haus.pmo.
    f.dialogs->saveAnswers.push_back(tmp.filePath("Haus.txt"));
    form.Speichern1->trigger();
    QCOMPARE(QFileInfo(path).size(), 72);
    QCOMPARE(f.dialogs->saveRequests.back().filter, QStringLiteral("Zozazurozi-Dateien (*.pmo)"));

    // Opening appends to the list, so it has to be emptied first; otherwise the count would be 6.
    form.Allesloeschen1->trigger();
    QCOMPARE(form.pumoliste.count(), std::size_t { 0 });

    f.dialogs->openAnswers.push_back(path);
    form.Oeffnen1->trigger();
    QVERIFY(f.dialogs->messages.empty());
    QCOMPARE(form.pumoliste.dateiname, bytes(path));
    QCOMPARE(form.pumoliste.count(), std::size_t { 3 });
    QVERIFY(sameRecord(form.pumoliste.record(0), kRecordA));
    QVERIFY(sameRecord(form.pumoliste.record(1), kRecordB));
    QVERIFY(sameRecord(form.pumoliste.record(2), kRecordC));

    // Saving again over the same name replaces the file without a question.
    form.pumoliste.loeschen();
    form.pumoliste.anfuegen(kRecordD);
    f.dialogs->saveAnswers.push_back(path);
    form.Speichern1->trigger();
    QVERIFY(f.dialogs->messages.empty());
    // One record is 24 bytes. Had the old 72 bytes only been overwritten at the front, the size
    // would still be 72.
    QCOMPARE(QFileInfo(path).size(), 24);
}

void TestViewMenu::openAppendsAndResetsView()
{
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    // When opening, the name is used as chosen, here with an upper-case extension; saving through
    // the window would have written .pmo.
    const QString path = tmp.filePath("Zwei.PMO");
    writeRecords(path, { kRecordD, kRecordE });

    Fixture f;
    TForm1& form = *f.form;
    for (const tbefehl& b : { kRecordA, kRecordB, kRecordC })
        form.pumoliste.anfuegen(b);
    // The records went straight into the list. This call brings the table to three rows, on which
    // the + 2 further down is based.
    form.TabAusgabe(form.StringGrid1);
    const int tableRowsBefore = form.StringGrid1->model()->rowCount();
    const tpumo start = form.pumo;
    // Takes all three bars off 0, so that the loop after opening checks a real reset for each of
    // them.
    perform(form.ScrollBar2, "max");
    perform(form.ScrollBar3, "page-");
    perform(form.ScrollBar1, "drag 40");
    QVERIFY(!sameView(form.pumo, start));

    f.dialogs->openAnswers.push_back(path);
    form.Oeffnen1->trigger();

    QCOMPARE(f.dialogs->openRequests.back().filter, QStringLiteral("Zozazurozi-Dateien (*.pmo)"));
    QCOMPARE(form.pumoliste.count(), std::size_t { 5 });
    const tbefehl expected[] = { kRecordA, kRecordB, kRecordC, kRecordD, kRecordE };
    for (std::size_t i = 0; i < 5; ++i)
        QVERIFY(sameRecord(form.pumoliste.record(i), expected[i]));
    QVERIFY(sameView(form.pumo, start));
    for (int n = 1; n <= 3; ++n) {
        QCOMPARE(barNumber(form, n)->value(), 0);
        QCOMPARE(fieldOfBar(form, n), 0.0);
    }
    QCOMPARE(form.StringGrid1->model()->rowCount(), tableRowsBefore + 2);
    // Replayed: the line of the file's first command is in the picture.
    QVERIFY(pictureHas(form.pumoliste, clBlue));
}

void TestViewMenu::openRefused_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("missing file") << "fehlt.pmo" << QByteArray();
    // Whole records take 24 bytes each, so 50 bytes are two records and 2 bytes too many.
    QTest::newRow("50-byte file") << "kurz.pmo" << QByteArray(50, '\1');
    QTest::newRow("a folder") << "ordner.pmo" << QByteArray();
}

void TestViewMenu::openRefused()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);

    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString path = tmp.filePath(name);
    // The missing file has empty content and falls through both branches, so nothing is created
    // for it.
    if (name == "ordner.pmo") {
        QVERIFY(QDir().mkpath(path));
    } else if (!content.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(content), content.size());
    }

    Fixture f;
    TForm1& form = *f.form;
    form.pumoliste.anfuegen(kRecordA);
    form.pumoliste.anfuegen(kRecordB);
    perform(form.ScrollBar2, "drag 20");
    // Taken after the turn: a refused file must leave the turned view and the bar at 20, whereas a
    // successful opening resets both.
    const tpumo turned = form.pumo;

    f.dialogs->openAnswers.push_back(path);
    form.Oeffnen1->trigger();

    QCOMPARE(form.fehler, 3);
    QCOMPARE(f.dialogs->messages.size(), std::size_t { 1 });
    QCOMPARE(f.dialogs->messages[0].text,
             QString("Datei nicht vorhanden oder falsches Dateiformat!"));
    QCOMPARE(f.dialogs->messages[0].caption, QString("Fehler"));
    // The chosen path is kept in dateiname even though the file was refused.
    QCOMPARE(form.pumoliste.dateiname, bytes(path));
    QCOMPARE(form.pumoliste.count(), std::size_t { 2 });
    QVERIFY(sameView(form.pumo, turned));
    QCOMPARE(form.ScrollBar2->value(), 20);
}

void TestViewMenu::saveFailureShowsMessage_data()
{
    QTest::addColumn<bool>("readOnlyTarget");
    QTest::addColumn<QString>("message");
    QTest::newRow("folder does not exist: code 3") << false << "Ungültiger Dateiname.";
    QTest::newRow("read-only target: code 5") << true << "Dateizugriff verweigert.";
}

void TestViewMenu::saveFailureShowsMessage()
{
    QFETCH(bool, readOnlyTarget);
    QFETCH(QString, message);
    // Root may write to read-only files, so the save would succeed and the row could not show its
    // error.
    if (readOnlyTarget && ::geteuid() == 0)
        QSKIP("root writes read-only files");

    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    // The folder "fehlt" is never created, so the file cannot be opened for writing.
    QString chosen = tmp.filePath("fehlt/Haus.pmo");
    if (readOnlyTarget) {
        chosen = tmp.filePath("Haus.pmo");
        writeRecords(chosen, { kRecordE });
        // Has to follow writeRecords, which still needs to write. The temporary folder can be
        // removed later all the same, because deleting a file depends on the rights of its folder.
        QVERIFY(QFile::setPermissions(chosen, QFileDevice::ReadOwner));
    }

    Fixture f;
    TForm1& form = *f.form;
    form.pumoliste.anfuegen(kRecordA);
    form.pumoliste.anfuegen(kRecordB);
    f.dialogs->saveAnswers.push_back(chosen);
    form.Speichern1->trigger();

    QCOMPARE(f.dialogs->messages.size(), std::size_t { 1 });
    QCOMPARE(f.dialogs->messages[0].text, message);
    QCOMPARE(f.dialogs->messages[0].icon, QMessageBox::Critical);
    QCOMPARE(form.pumoliste.count(), std::size_t { 2 });
    QVERIFY(sameRecord(form.pumoliste.record(1), kRecordB));
    // The old file must still hold its one record of 24 bytes; the two new ones would make 48. In
    // the other case the save must not have created the folder.
    if (readOnlyTarget)
        QCOMPARE(QFileInfo(chosen).size(), 24);
    else
        QVERIFY(!QFileInfo::exists(tmp.filePath("fehlt")));
}

void TestViewMenu::cancelledDialogsChangeNothing()
{
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    Fixture f;
    TForm1& form = *f.form;
    form.pumoliste.anfuegen(kRecordA);
    perform(form.ScrollBar3, "drag 60");
    const tpumo turned = form.pumo;
    const std::string nameBefore = form.pumoliste.dateiname;

    // An empty optional stands for a dialog closed with Cancel. fehler stays 0, since cancelling
    // is not an error.
    f.dialogs->openAnswers.push_back(std::nullopt);
    form.Oeffnen1->trigger();
    f.dialogs->saveAnswers.push_back(std::nullopt);
    form.Speichern1->trigger();

    QVERIFY(f.dialogs->messages.empty());
    QCOMPARE(form.fehler, 0);
    QCOMPARE(form.pumoliste.dateiname, nameBefore);
    QCOMPARE(form.pumoliste.count(), std::size_t { 1 });
    QVERIFY(sameView(form.pumo, turned));
    QCOMPARE(form.ScrollBar3->value(), 60);
}

void TestViewMenu::copyPutsPictureOnClipboard()
{
    Fixture f;
    TForm1& form = *f.form;
    form.pumoliste.anfuegen(kRecordA);
    clickCell(form.ColorGrid1, 12, Qt::RightButton);

    form.Kopieren1->trigger();
    QCOMPARE(f.dialogs->clipboard.size(), 1);
    const QImage image = f.dialogs->clipboard[0];
    QCOMPARE(image.size(), QSize(form.pumoliste.Width(), form.pumoliste.Height()));
    QVERIFY(!image.isNull());
    QCOMPARE(image.pixelColor(0, 0), QColor(Qt::blue));
    const int cx = image.width() / 2;
    const int cy = image.height() / 2;
    // This window of 76 by 31 pixels holds the 50 pixel line and the glyph at its end, which
    // reaches about 9 pixels further.
    for (int y = cy - 15; y <= cy + 15; ++y)
        for (int x = cx - 15; x <= cx + 60; ++x) {
            const TColor c = form.pumoliste.Canvas().Pixel(x, y);
            // A TColor keeps red in its lowest byte and blue in its third, the reverse of QRgb, so
            // the bytes are taken out one by one.
            QCOMPARE(image.pixelColor(x, y), QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF));
        }

    // The clipboard holds its own copy, not a view of the picture.
    clickCell(form.ColorGrid1, 10, Qt::RightButton);
    QCOMPARE(f.dialogs->clipboard[0].pixelColor(0, 0), QColor(Qt::blue));
}

void TestViewMenu::clearAllEmptiesAndResets()
{
    Fixture f;
    TForm1& form = *f.form;
    form.pumoliste.anfuegen(kRecordA);
    form.pumoliste.anfuegen(kRecordD);
    // Taken before the bar moves, so it is the view to which clearing has to return.
    const tpumo start = form.pumo;
    perform(form.ScrollBar1, "page+");
    form.Allesloeschen1->trigger();

    QCOMPARE(form.pumoliste.count(), std::size_t { 0 });
    QVERIFY(sameView(form.pumo, start));
    QCOMPARE(form.ScrollBar1->value(), 0);
    QVERIFY(!pictureHas(form.pumoliste, clRed));
    QVERIFY(!pictureHas(form.pumoliste, clBlue));
    QVERIFY(f.dialogs->messages.empty());

    // Also on an empty list, without an error.
    form.Allesloeschen1->trigger();
    QVERIFY(f.dialogs->messages.empty());
}

void TestViewMenu::infoBox()
{
    Fixture f;
    f.form->Info1->trigger();
    QCOMPARE(f.dialogs->messages.size(), std::size_t { 1 });
    const ShownMessage& shown = f.dialogs->messages[0];
    QCOMPARE(shown.caption, QString("Information"));
    QCOMPARE(shown.icon, QMessageBox::Information);
    QVERIFY(!shown.text.isEmpty());
    // The wording is left open; the text only has to be there and stay on one line.
    QVERIFY(!shown.text.contains('\n'));
}

void TestViewMenu::quitClosesAndEmpties()
{
    Fixture f;
    TForm1& form = *f.form;
    form.pumoliste.anfuegen(kRecordA);
    // Without this check the test would also pass for a window that was never shown.
    QVERIFY(form.isVisible());
    form.Beenden1->trigger();
    QVERIFY(!form.isVisible());
    QCOMPARE(form.pumoliste.count(), std::size_t { 0 });
    QVERIFY(f.dialogs->messages.empty());
}

// Creates the QApplication that widgets need. The moc file is included in the source itself,
// because a class with Q_OBJECT is declared here and not in a header.
QTEST_MAIN(TestViewMenu)
#include "test_view_menu.moc"
