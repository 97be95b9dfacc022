// The main window: start state and layout, the command table, command entry by keyboard and
// mouse, input errors, undo, resizing, closing and the error guard.

#include "commands/EInOutError.h"
#include "ui/CommandTableModel.h"
#include "ui/ErrorText.h"
#include "ui/RowHeader.h"
#include "ui/TColorGrid.h"
#include "ui/TDialogs.h"
#include "ui/TPaintBox.h"
#include "ui/Vezodoziri3_U.h"

#include "FakeDialogs.h"
#include "WindowFixture.h"
#include "WindowTestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QWheelEvent>

#include <cmath>
#include <cstddef>
#include <functional>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

namespace {

// Every test makes its own Fixture, so each data row starts from a new window with an empty list.
// The separator is the decimal separator of the run; the second base argument is the same for all
// tests here.
struct Fixture : WindowFixture
{
    explicit Fixture(char separator = ',')
        : WindowFixture(separator, true)
    {
    }
};

// Copies the picture's words out, so that a picture taken before a command can still be compared
// after the list has redrawn itself. BytesPerLine() / 4 counts 32-bit words per line, which takes
// in whatever padding a line has. A picture without bits gives an empty vector.
std::vector<std::uint32_t> pixels(const tpumo& picture)
{
    const std::uint32_t* bits = picture.Bits();
    const std::size_t n = static_cast<std::size_t>(picture.Height()) * (picture.BytesPerLine() / 4);
    return bits == nullptr ? std::vector<std::uint32_t> {}
                           : std::vector<std::uint32_t>(bits, bits + n);
}

// Reads the model and not the view, so a row that is scrolled out of sight can be asked as well. A
// cell without a value comes back as an empty string, which is what the tests compare the empty
// row with.
QString cell(const TForm1& form, int row, int column)
{
    const QAbstractItemModel* model = form.StringGrid1->model();
    return model->data(model->index(row, column)).toString();
}

QStringList rowTexts(const TForm1& form, int row)
{
    return { cell(form, row, 0), cell(form, row, 1), cell(form, row, 2), cell(form, row, 3) };
}

// The number n ties three things together: EditN, RadioButtonN and the command code n in the list.
// With n = 3 these are Edit3, RadioButton3 and the command shown as "re". The result is null for a
// name that does not exist, so callers keep n within 1 to 8.
QLineEdit* editNumber(const TForm1& form, int n)
{
    return form.findChild<QLineEdit*>(QStringLiteral("Edit%1").arg(n));
}

QRadioButton* radioNumber(const TForm1& form, int n)
{
    return form.findChild<QRadioButton*>(QStringLiteral("RadioButton%1").arg(n));
}

// The key goes straight to the widget given, whether or not it has the focus:
// enterOnFocusedButtonRepeats sends it to Edit3 without focusing that edit first.
void enter(QWidget* widget)
{
    QTest::keyClick(widget, Qt::Key_Return);
}

} // namespace

// Qt Test runs the private slots in the order they are declared, with initTestCase before all of
// them. A slot whose name ends in _data fills a table, and the slot of the same name without that
// ending runs once for each row of it. A new pair therefore has to keep its names matched.
class TestWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void everyControlIsFoundByName_data();
    void everyControlIsFoundByName();
    void layoutAtStart_data();
    void layoutAtStart();
    void startState();
    void glyphAtCentreAtStart();
    void paintDrawsThePicture();

    void keyboardEntryExecutesCommand();
    void typingChoosesTheCommand();
    void enterOnFocusedButtonRepeats();
    void mouseClickUsesCheckedCommandsEdit();
    void radioButtonClickFocusesItsEdit_data();
    void radioButtonClickFocusesItsEdit();
    void acceptedValues_data();
    void acceptedValues();
    void rejectedValuesChangeNothing_data();
    void rejectedValuesChangeNothing();

    void menusShowTheirItemsInOrder();
    void menuItemsCanBeChosenWhenTheyApply();
    void undoDownToEmptyAndBeyond();
    void tableFollowsTheListRowByRow();
    void windowsCommandsChangeTheTableByTheirRows();
    void tableRepaintsOnlyTheRowsThatChanged();
    void tableScrollBarShowsEveryChange_data();
    void tableScrollBarShowsEveryChange();
    void tableRowsTakenBackAtItsEnd_data();
    void tableRowsTakenBackAtItsEnd();
    void rowHeaderFollowsRowsRemovedAnywhere();
    void theWindowEndsWhileItsDocumentIsWatched();
    void tableShowsColourAndPen();
    void tableRowNumbers();
    void tableOfAMillionCommands();
    void unknownCodeFromFileKeepsRow();

    void scrollBarsReachTheirHandlers();
    void resizeMovesControlsAndPicture();
    void minimumSizeHolds();
    void smallScreenScrollsThePanels();
    void closingEmptiesTheList();

    void errorBoxText_data();
    void errorBoxText();
    void guardShowsErrorsAndGoesOn_data();
    void guardShowsErrorsAndGoesOn();
};

void TestWindow::initTestCase()
{
    // Set before the first test makes a window, so that Qt dialogs are drawn by Qt itself and do
    // not depend on the desktop the tests run on.
    QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
}

void TestWindow::everyControlIsFoundByName_data()
{
    QTest::addColumn<QString>("name");
    const char* const names[]
        = { "GroupBox1",      "GroupBox2",    "GroupBox3",    "GroupBox4",    "Button1",
            "Button2",        "StringGrid1",  "ColorGrid1",   "RadioButton1", "RadioButton2",
            "RadioButton3",   "RadioButton4", "RadioButton5", "RadioButton6", "RadioButton7",
            "RadioButton8",   "CheckBox1",    "CheckBox2",    "PaintBox1",    "ScrollBar1",
            "ScrollBar2",     "ScrollBar3",   "Edit1",        "Edit2",        "Edit3",
            "Edit4",          "Edit5",        "Edit6",        "Edit7",        "Edit8",
            "Label1",         "Label2",       "MainMenu1",    "Datei1",       "Oeffnen1",
            "Speichern1",     "Beenden1",     "Bearbeiten1",  "Neuzeichnen1", "Kopieren1",
            "Allesloeschen1", "Info1",        "OpenDialog1",  "SaveDialog1" };
    // The name serves both as the row's title and as its value, so a failure names the control
    // that is gone.
    for (const char* name : names)
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TestWindow::everyControlIsFoundByName()
{
    QFETCH(QString, name);
    Fixture f;
    // Asks for QObject because the list mixes widgets with menu actions, which are not widgets.
    // findChild looks through the whole tree below the form, so the nesting of a control in its
    // group box does not matter here.
    QVERIFY(f.form->findChild<QObject*>(name) != nullptr);
}

void TestWindow::layoutAtStart_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("text");
    // Each rectangle is relative to the control's parent: RadioButton5 at (8, 112) is a place
    // inside its group box. The columns of the client area are 7 pixels apart: GroupBox4 ends at 6
    // + 443 = 449 and GroupBox3 starts at 456, which ends at 673 before GroupBox1 at 680.
    QTest::newRow("GroupBox1") << "GroupBox1" << QRect(680, 0, 105, 265) << "Pumobefehle";
    QTest::newRow("GroupBox2") << "GroupBox2" << QRect(680, 272, 105, 153) << "Zeichenfarben";
    QTest::newRow("GroupBox3") << "GroupBox3" << QRect(456, 0, 217, 489) << "Befehlsliste";
    QTest::newRow("GroupBox4") << "GroupBox4" << QRect(6, 0, 443, 489) << "Zeichenfläche";
    QTest::newRow("RadioButton5") << "RadioButton5" << QRect(8, 112, 89, 25) << "kvo";
    QTest::newRow("Edit8") << "Edit8" << QRect(54, 186, 43, 21) << "90";
    QTest::newRow("CheckBox2") << "CheckBox2" << QRect(8, 240, 89, 17) << "Pumo zeigen";
    QTest::newRow("Label2") << "Label2" << QRect(8, 128, 86, 13) << "HG ... Hintergrund";
    QTest::newRow("ColorGrid1") << "ColorGrid1" << QRect(8, 18, 88, 88) << "";
    QTest::newRow("StringGrid1") << "StringGrid1" << QRect(8, 18, 201, 462) << "";
    QTest::newRow("PaintBox1") << "PaintBox1" << QRect(32, 18, 378, 436) << "";
    QTest::newRow("ScrollBar1") << "ScrollBar1" << QRect(32, 462, 378, 17) << "";
    QTest::newRow("ScrollBar2") << "ScrollBar2" << QRect(8, 18, 16, 436) << "";
    QTest::newRow("ScrollBar3") << "ScrollBar3" << QRect(418, 18, 16, 436) << "";
    QTest::newRow("Button1") << "Button1" << QRect(680, 432, 105, 25) << "Ausführen";
    // Ends at 464 + 25 = 489, level with the lower edges of GroupBox3 and GroupBox4.
    // resizeMovesControlsAndPicture checks that this still holds in a taller window.
    QTest::newRow("Button2") << "Button2" << QRect(680, 464, 105, 25) << "Rückgängig";
}

void TestWindow::layoutAtStart()
{
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    QFETCH(QString, text);
    Fixture f;
    const auto* widget = f.form->findChild<QWidget*>(name);
    QVERIFY(widget != nullptr);
    QCOMPARE(widget->geometry(), geometry);
    // The text lives in a different property for each kind of widget. QAbstractButton covers push
    // buttons, radio buttons and check boxes at once. A widget of none of these four kinds has no
    // text compared, and its row carries an empty string.
    if (const auto* box = qobject_cast<const QGroupBox*>(widget))
        QCOMPARE(box->title(), text);
    else if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
        QCOMPARE(button->text(), text);
    else if (const auto* edit = qobject_cast<const QLineEdit*>(widget))
        QCOMPARE(edit->text(), text);
    else if (const auto* label = qobject_cast<const QLabel*>(widget))
        QCOMPARE(label->text(), text);
}

void TestWindow::startState()
{
    Fixture f;
    TForm1& form = *f.form;
    QCOMPARE(form.windowTitle(), QStringLiteral("Zozazurozi"));
    QCOMPARE(form.centralWidget()->size(), QSize(792, 496));
    // Without a window manager's frame the window is the layout's outer 800 x 542 less the
    // frame: 792 x 514, the menu bar and the client area.
    QCOMPARE(form.size(), QSize(792, 514));
    // The 18 pixels of the bar and the 496 of the client area make up the window's height of 514.
    QCOMPARE(form.MainMenu1->height(), 18);
    // Every item has its place in the bar, none is hidden behind the overflow button.
    for (QAction* item : form.MainMenu1->actions()) {
        const QRect place = form.MainMenu1->actionGeometry(item);
        QVERIFY2(!place.isEmpty() && form.MainMenu1->rect().contains(place),
                 qPrintable(item->text()));
        // Asks the other way round as well: the point in the middle of the item's place has to
        // lead back to the same item, which fails if two items overlap.
        QCOMPARE(form.MainMenu1->actionAt(place.center()), item);
    }
    // Edits 1 and 2 take distances and start at 100, the other six take angles and start at 90.
    // The list counts from 0 and the controls from 1, hence the n - 1 below.
    const QStringList startTexts = { "100", "100", "90", "90", "90", "90", "90", "90" };
    for (int n = 1; n <= 8; ++n) {
        QCOMPARE(editNumber(form, n)->text(), startTexts[n - 1]);
        QCOMPARE(radioNumber(form, n)->isChecked(), n == 1);
    }
    QVERIFY(form.CheckBox1->isChecked());
    QVERIFY(form.CheckBox2->isChecked());
    QCOMPARE(form.Radiobuttonindex(), 1);
    QCOMPARE(form.fehler, 0);
    for (QScrollBar* bar : { form.ScrollBar1, form.ScrollBar2, form.ScrollBar3 }) {
        // The three bars stand for angles in whole degrees, half a turn to either side of the
        // start position at 0.
        QCOMPARE(bar->minimum(), -180);
        QCOMPARE(bar->maximum(), 180);
        QCOMPARE(bar->value(), 0);
    }
    QCOMPARE(form.pumoliste.count(), std::size_t { 0 });
    QCOMPARE(form.pumoliste.groesse, 10.0);

    const QAbstractItemModel* model = form.StringGrid1->model();
    // An empty list still shows one row, numbered 1 and otherwise blank. So the row count is the
    // larger of 1 and the number of commands, and a row count of 1 alone does not tell an empty
    // list from one command.
    QCOMPARE(model->rowCount(), 1);
    QCOMPARE(model->columnCount(), 4);
    QCOMPARE(rowTexts(form, 0), QStringList({ "   1", "", "", "" }));
    const QStringList headers = { "", "Befehl", "Farbe", "Stift" };
    for (int c = 0; c < 4; ++c)
        QCOMPARE(model->headerData(c, Qt::Horizontal).toString(), headers[c]);
    QCOMPARE(form.StringGrid1->columnWidth(0), 30);
    QCOMPARE(form.StringGrid1->columnWidth(3), 50);
    QCOMPARE(form.StringGrid1->verticalHeader()->defaultSectionSize(), 18);
    QVERIFY(model->flags(model->index(0, 1)).testFlag(Qt::ItemIsEditable) == false);
    QVERIFY(form.StringGrid1->verticalHeader()->isHidden());
}

void TestWindow::glyphAtCentreAtStart()
{
    Fixture f;
    const tpumoliste& picture = f.form->pumoliste;
    // The picture is as large as PaintBox1. Its centre is 378 / 2 = 189 and 436 / 2 = 218, the
    // origin that the pixel positions in the other tests count from.
    QCOMPARE(picture.Width(), 378);
    QCOMPARE(picture.Height(), 436);
    // The glyph of size 10 at the centre (189, 218), pointing right; the rest is white.
    const QPoint black[] = { { 189, 218 }, { 189, 223 }, { 198, 218 }, { 189, 213 }, { 189, 220 } };
    for (const QPoint& p : black)
        QCOMPARE(picture.Canvas().Pixel(p.x(), p.y()), clBlack);
    // The first two points are opposite corners, (377, 435) being the last pixel. The other three
    // lie just off the glyph: 11 pixels right of the centre, 4 left of it and 8 below it. They
    // would turn black if the glyph were larger or turned.
    const QPoint white[] = { { 0, 0 }, { 377, 435 }, { 200, 218 }, { 185, 218 }, { 189, 226 } };
    for (const QPoint& p : white)
        QCOMPARE(picture.Canvas().Pixel(p.x(), p.y()), clWhite);
}

void TestWindow::paintDrawsThePicture()
{
    Fixture f;
    TForm1& form = *f.form;
    // Index 12 is the grid's entry for clBlue, as the last check of this test shows. A coloured
    // line makes a mix-up of red and blue visible, which black and white would hide.
    form.ColorGrid1->setForegroundIndex(12);
    form.Edit1->setText("150");
    form.Button1Click();
    QImage shown(form.PaintBox1->size(), QImage::Format_RGB32);
    // Green is in neither the picture's background nor the line, so a pixel that PaintBox1Paint
    // leaves out is noticed.
    shown.fill(Qt::green);
    {
        // The painter lives in its own block because it has to finish with the image before the
        // pixels are read.
        QPainter painter(&shown);
        form.PaintBox1Paint(painter);
    }
    for (const QPoint p : { QPoint(0, 0), QPoint(250, 218), QPoint(189, 213), QPoint(300, 300) }) {
        const TColor c = form.pumoliste.Canvas().Pixel(p.x(), p.y());
        // A TColor holds red in its lowest byte and blue in its third, while qRgb takes red first.
        // 0x00FF0000 thus gives qRgb(0, 0, 255), which is blue; passing the value on unchanged
        // would swap the two.
        const QRgb expected = qRgb(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
        QCOMPARE(shown.pixel(p), expected);
    }
    // The line of "vw 150" runs from x = 189 to 339, so x = 250 lies on it. Without this check the
    // comparison above would also hold for a picture in which nothing was drawn.
    QCOMPARE(form.pumoliste.Canvas().Pixel(250, 218), clBlue);
}

void TestWindow::keyboardEntryExecutesCommand()
{
    Fixture f;
    TForm1& form = *f.form;
    // Typing adds to what the edit holds, so the start text "100" has to go first.
    form.Edit1->clear();
    QTest::keyClicks(form.Edit1, "50");
    enter(form.Edit1);
    QCOMPARE(form.pumoliste.count(), std::size_t { 1 });
    QCOMPARE(form.pumoliste.record(0).befehl, 1);
    // One entry by keyboard is followed through each place it reaches: the record in the list, the
    // row of the table, the focus and the picture. Colour and pen come from the controls' start
    // state, black and pen down.
    QCOMPARE(form.pumoliste.record(0).wert, 50.0);
    QCOMPARE(form.pumoliste.record(0).farbe, clBlack);
    QVERIFY(form.pumoliste.record(0).stift);
    QCOMPARE(rowTexts(form, 0), QStringList({ "   1", "vw 50", "clBlack", "ab" }));
    // After the entry the focus is on "Ausführen", so pressing Enter again repeats the command.
    // enterOnFocusedButtonRepeats builds on this.
    QCOMPARE(QApplication::focusWidget(), form.Button1);
    QVERIFY(f.dialogs->messages.empty());
    // The line from the centre 50 to the right; the glyph sits at its end.
    QCOMPARE(form.pumoliste.Canvas().Pixel(210, 218), clBlack);
    // The line ends at 189 + 50 = 239.
    QCOMPARE(form.pumoliste.Canvas().Pixel(239, 218), clBlack);
}

void TestWindow::typingChoosesTheCommand()
{
    Fixture f;
    TForm1& form = *f.form;
    form.Edit5->clear();
    QTest::keyClicks(form.Edit5, "4");
    // Checked after the first digit and before Enter: the typing itself moves the choice from
    // command 1 to command 5. The second digit then makes the text "45".
    QVERIFY(form.RadioButton5->isChecked());
    QVERIFY(!form.RadioButton1->isChecked());
    QCOMPARE(form.Radiobuttonindex(), 5);
    QTest::keyClicks(form.Edit5, "5");
    enter(form.Edit5);
    QCOMPARE(form.pumoliste.count(), std::size_t { 1 });
    QCOMPARE(rowTexts(form, 0), QStringList({ "   1", "kvo 45", "clBlack", "ab" }));
}

void TestWindow::enterOnFocusedButtonRepeats()
{
    Fixture f;
    TForm1& form = *f.form;
    // Edit3 still holds its start text "90", and RadioButton3 was never clicked. The third row
    // reads "re 90" all the same, so Enter in an edit runs that edit's command and leaves it
    // chosen for the button.
    enter(form.Edit3);
    QCOMPARE(QApplication::focusWidget(), form.Button1);
    enter(form.Button1);
    // Return and Space both press the focused button, each adding one command: 1 from the edit and
    // 2 from the button make 3.
    QTest::keyClick(form.Button1, Qt::Key_Space);
    QCOMPARE(form.pumoliste.count(), std::size_t { 3 });
    QCOMPARE(cell(form, 2, 1), QStringLiteral("re 90"));
    form.Button2->setFocus();
    enter(form.Button2);
    QCOMPARE(form.pumoliste.count(), std::size_t { 2 });
}

void TestWindow::mouseClickUsesCheckedCommandsEdit()
{
    Fixture f;
    TForm1& form = *f.form;
    form.Edit3->setText("-360");
    form.Edit1->setText("7");
    // Aims at the left end of the button, where its indicator is. Without a point the click would
    // go to the widget's centre, and a radio button takes clicks on its style's click area, which
    // need not reach that far.
    QTest::mouseClick(form.RadioButton3, Qt::LeftButton, {}, QPoint(5, 12));
    QVERIFY(form.RadioButton3->isChecked());
    QCOMPARE(QApplication::focusWidget(), form.Edit3);
    QCOMPARE(form.Edit3->selectedText(), QStringLiteral("-360"));
    // Edit1 was edited last; the checked command still takes its own edit.
    form.Edit1->setText("8");
    // Checks the command again so that the test does not depend on which button the change of
    // Edit1 has left checked.
    form.RadioButton3->setChecked(true);
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    QCOMPARE(form.pumoliste.count(), std::size_t { 1 });
    QCOMPARE(rowTexts(form, 0), QStringList({ "   1", "re -360", "clBlack", "ab" }));
}

void TestWindow::radioButtonClickFocusesItsEdit_data()
{
    QTest::addColumn<int>("n");
    for (int n = 1; n <= 8; ++n)
        QTest::addRow("RadioButton%d", n) << n;
}

void TestWindow::radioButtonClickFocusesItsEdit()
{
    QFETCH(int, n);
    Fixture f;
    TForm1& form = *f.form;
    editNumber(form, n)->setText("12,5");
    // Puts the focus on a widget that has nothing to do with the commands, so that finding it in
    // the edit afterwards is the work of the click. The row for n = 1 clicks a button that is
    // already checked, and the edit has to get the focus then too.
    form.Button2->setFocus();
    QTest::mouseClick(radioNumber(form, n), Qt::LeftButton, {}, QPoint(5, 12));
    QCOMPARE(form.Radiobuttonindex(), n);
    QCOMPARE(QApplication::focusWidget(), editNumber(form, n));
    // The selection covers the whole text, so the next key typed replaces the old value.
    QCOMPARE(editNumber(form, n)->selectedText(), QStringLiteral("12,5"));
    // Counts the checked buttons, since a button checked beside the right one would not show in
    // Radiobuttonindex().
    int checked = 0;
    for (int i = 1; i <= 8; ++i)
        checked += radioNumber(form, i)->isChecked() ? 1 : 0;
    QCOMPARE(checked, 1);
}

void TestWindow::acceptedValues_data()
{
    QTest::addColumn<char>("separator");
    QTest::addColumn<int>("command");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("shown");
    // Both the dot and the comma are taken as the decimal separator on input, whatever the run's
    // separator is. The output uses the run's own: "2.5" typed with a comma separator is shown as
    // "vw 2,5". Between them the rows run all eight commands.
    QTest::newRow(", separator: 2.5") << ',' << 1 << "2.5" << 2.5 << "vw 2,5";
    QTest::newRow(", separator: 2,5") << ',' << 2 << "2,5" << 2.5 << "rw 2,5";
    // Neither sign groups thousands: "1.000" is 1 and not 1000.
    QTest::newRow(", separator: 1.000 is one") << ',' << 1 << "1.000" << 1.0 << "vw 1";
    QTest::newRow(". separator: 2,5") << '.' << 1 << "2,5" << 2.5 << "vw 2.5";
    QTest::newRow(". separator: 2.5") << '.' << 4 << "2.5" << 2.5 << "li 2.5";
    // The limits themselves are accepted, 1000 for distances and 360 for angles, with either sign.
    // The rows "just over" and "just under" of rejectedValuesChangeNothing stand right outside
    // them.
    QTest::newRow("upper distance limit") << ',' << 1 << "1000" << 1000.0 << "vw 1000";
    QTest::newRow("lower distance limit") << ',' << 2 << "-1000" << -1000.0 << "rw -1000";
    QTest::newRow("lower angle limit") << ',' << 3 << "-360" << -360.0 << "re -360";
    QTest::newRow("upper angle limit") << ',' << 8 << "360" << 360.0 << "nli 360";
    QTest::newRow("blanks around") << ',' << 1 << " 50 " << 50.0 << "vw 50";
    QTest::newRow("plus sign") << ',' << 6 << "+50" << 50.0 << "khi 50";
    QTest::newRow("exponent") << ',' << 1 << "1e3" << 1000.0 << "vw 1000";
    QTest::newRow("tiny angle") << ',' << 5 << "0,00001" << 0.00001 << "kvo 1E-5";
    // A separator with no digit on either side counts as 0, whereas an empty text or a sign alone
    // is an error.
    QTest::newRow("lone separator") << ',' << 7 << "," << 0.0 << "nre 0";
}

void TestWindow::acceptedValues()
{
    QFETCH(char, separator);
    QFETCH(int, command);
    QFETCH(QString, text);
    QFETCH(double, value);
    QFETCH(QString, shown);
    Fixture f(separator);
    TForm1& form = *f.form;
    // The command is chosen before its text is set, and the handler is called directly, so this
    // test covers how the text is read and not how keys or clicks arrive.
    radioNumber(form, command)->setChecked(true);
    editNumber(form, command)->setText(text);
    form.Button1Click();
    QCOMPARE(form.fehler, 0);
    QVERIFY(f.dialogs->messages.empty());
    QCOMPARE(form.pumoliste.count(), std::size_t { 1 });
    QCOMPARE(form.pumoliste.record(0).befehl, command);
    // QCOMPARE takes two doubles as equal within a small relative tolerance. Against the 0.0 of
    // the lone separator that tolerance is nothing, so the value has to be exactly 0 there.
    QCOMPARE(form.pumoliste.record(0).wert, value);
    QCOMPARE(cell(form, 0, 1), shown);
    // The edit keeps what was typed: "+50" stays in the field while the table shows "khi 50".
    QCOMPARE(editNumber(form, command)->text(), text);
}

void TestWindow::rejectedValuesChangeNothing_data()
{
    QTest::addColumn<char>("separator");
    QTest::addColumn<int>("command");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");
    const QString noNumber = "Allgemeiner Eingabefehler!";
    const QString outside = "Die Eingabe liegt außerhalb des zulässigen Wertebereichs!";
    // Code 1 stands for a text that is not a number and code 2 for a number outside the command's
    // range. The two differ in the message shown, and form.fehler keeps the code.
    QTest::newRow("empty") << ',' << 1 << "" << 1 << noNumber;
    QTest::newRow("abc") << ',' << 1 << "abc" << 1 << noNumber;
    QTest::newRow("sign alone") << '.' << 3 << "-" << 1 << noNumber;
    QTest::newRow("5x") << ',' << 2 << "5x" << 1 << noNumber;
    QTest::newRow("two separators") << ',' << 1 << "1.5.3" << 1 << noNumber;
    // 1e400 does not fit a double, so it fails as a number with code 1. The row "huge" is the
    // counterpart: 1e300 does fit and fails on the range with code 2.
    QTest::newRow("beyond a double") << ',' << 1 << "1e400" << 1 << noNumber;
    QTest::newRow("distance just over") << ',' << 1 << "1000,001" << 2 << outside;
    QTest::newRow("distance just over, . separator") << '.' << 2 << "1000.001" << 2 << outside;
    QTest::newRow("angle just over") << ',' << 3 << "360,5" << 2 << outside;
    QTest::newRow("angle just under") << '.' << 8 << "-360.5" << 2 << outside;
    QTest::newRow("huge") << ',' << 1 << "1e300" << 2 << outside;
}

void TestWindow::rejectedValuesChangeNothing()
{
    QFETCH(char, separator);
    QFETCH(int, command);
    QFETCH(QString, text);
    QFETCH(int, code);
    QFETCH(QString, message);
    Fixture f(separator);
    TForm1& form = *f.form;
    form.Button1Click(); // one good command, "vw 100", to be kept
    // A copy and not a reference, as it has to show the picture before the faulty entry.
    const auto picture = pixels(form.pumoliste);
    const QStringList row = rowTexts(form, 0);

    radioNumber(form, command)->setChecked(true);
    editNumber(form, command)->setText(text);
    // Moves the focus away from the edit, so that the check at the end shows that the error
    // brought it back.
    form.Button2->setFocus();
    form.Button1Click();

    QCOMPARE(form.fehler, code);
    QCOMPARE(f.dialogs->messages.size(), std::size_t { 1 });
    QCOMPARE(f.dialogs->messages[0].caption, QStringLiteral("Fehler"));
    QCOMPARE(f.dialogs->messages[0].text, message);
    QCOMPARE(f.dialogs->messages[0].icon, QMessageBox::Critical);
    QCOMPARE(form.pumoliste.count(), std::size_t { 1 });
    QCOMPARE(form.StringGrid1->model()->rowCount(), 1);
    QCOMPARE(rowTexts(form, 0), row);
    // A rejected entry leaves no trace in the list, the table or the picture. The comparison
    // covers every pixel, so even a glyph redrawn in another place would fail it.
    QVERIFY(pixels(form.pumoliste) == picture);
    QCOMPARE(editNumber(form, command)->text(), text);
    QCOMPARE(QApplication::focusWidget(), editNumber(form, command));
    // The faulty text stays in its edit and is selected whole, ready to be typed over. For the row
    // "empty" both sides are empty strings.
    QCOMPARE(editNumber(form, command)->selectedText(), text);
}

namespace {

// A menu's items as captions, "-" for a separator and a sub-menu's items in brackets after it.
QStringList menuCaptions(const QMenu* menu)
{
    QStringList captions;
    for (const QAction* action : menu->actions()) {
        if (action->isSeparator()) {
            captions << QStringLiteral("-");
            continue;
        }
        captions << action->text();
        // A sub-menu takes two entries, its own caption and then the list of its items. "&Tempo"
        // is followed by "[&Langsam|&Mittel|&Schnell]", made by the same function one level down.
        if (action->menu() != nullptr)
            captions << QStringLiteral("[") + menuCaptions(action->menu()).join(QLatin1Char('|'))
                    + QStringLiteral("]");
    }
    return captions;
}

} // namespace

void TestWindow::menusShowTheirItemsInOrder()
{
    Fixture f;
    TForm1& form = *f.form;
    QStringList bar;
    for (const QAction* action : form.MainMenu1->actions())
        bar << action->text();
    QCOMPARE(bar, QStringList({ "&Datei", "&Bearbeiten", "&Info" }));
    QCOMPARE(menuCaptions(form.Datei1),
             QStringList({ "&Öffnen", "&Speichern", "&Letzte Zeichnung wiederherstellen", "-",
                           "B&ild speichern …", "&3D-Modell speichern …", "-", "&Drucken …", "-",
                           "&Beenden" }));
    // The captions are compared with their & marks, so a changed access key fails as well as a
    // changed word or a changed order.
    QCOMPARE(menuCaptions(form.Bearbeiten1),
             QStringList({ "&Neu zeichnen", "&Kopieren", "&Alles löschen", "&Wiederholen …", "-",
                           "&Einpassen", "&Vergrößern", "Verk&leinern", "&Originalgröße", "-",
                           "Abs&pielen", "An&halten", "&Tempo", "[&Langsam|&Mittel|&Schnell]",
                           "Schritt vo&r", "Schritt &zurück" }));
    // The window's fields are the menu's items.
    QCOMPARE(form.Datei1->actions().front(), form.Oeffnen1);
    // The caption lists above do not show which object stands behind an item. These checks tie the
    // form's fields to places in the menus, so a field that points to another action is noticed.
    QCOMPARE(form.Datei1->actions().back(), form.Beenden1);
    QCOMPARE(form.Bearbeiten1->actions().at(2), form.Allesloeschen1);
    QCOMPARE(form.MainMenu1->actions().back(), form.Info1);
}

// Each item that only applies sometimes is asked as its menu opens; choosing one runs its
// handler.
void TestWindow::menuItemsCanBeChosenWhenTheyApply()
{
    Fixture f;
    TForm1& form = *f.form;
    const auto item
        = [&form](const char* name) { return form.findChild<QAction*>(QString::fromLatin1(name)); };
    // With an empty list there is no command to repeat, and without a playback there is nothing to
    // stop.
    QVERIFY(!form.Wiederholen1->isEnabled());
    QVERIFY(!item("Anhalten1")->isEnabled());
    QVERIFY(item("Mittel1")->isChecked());
    form.Button1->click();
    QVERIFY(form.Wiederholen1->isEnabled());
    item("Schnell1")->trigger();
    QVERIFY(item("Schnell1")->isChecked());
    // The speeds exclude each other: choosing one takes the mark off the one before.
    QVERIFY(!item("Mittel1")->isChecked());
    item("Abspielen1")->trigger();
    QVERIFY(item("Anhalten1")->isEnabled());
    // No events are processed between starting and stopping, so a timer has no chance to end the
    // playback before the test does.
    item("Anhalten1")->trigger();
    QVERIFY(!item("Anhalten1")->isEnabled());
    // An item the list no longer applies to is grey once its menu is asked again.
    form.Button2->click();
    // The menu is not opened in this test, so its signal is sent by hand. That is what makes the
    // items check again whether they apply.
    emit form.Bearbeiten1->aboutToShow();
    QVERIFY(!form.Wiederholen1->isEnabled());
    form.Button1->click();
    form.Allesloeschen1->trigger();
    QCOMPARE(form.pumoliste.count(), std::size_t { 0 });
}

void TestWindow::undoDownToEmptyAndBeyond()
{
    Fixture f;
    TForm1& form = *f.form;
    // Taken before the first command, to show that undoing everything gives back the start picture
    // pixel by pixel, glyph included.
    const auto emptyPicture = pixels(form.pumoliste);
    form.Button1Click();
    form.RadioButton3->setChecked(true);
    form.Button1Click();
    form.RadioButton1->setChecked(true);
    form.Button1Click();
    QCOMPARE(form.StringGrid1->model()->rowCount(), 3);
    const QAbstractItemModel* model = form.StringGrid1->model();

    form.Button2Click();
    QCOMPARE(model->rowCount(), 2);
    // The list was "vw 100", "re 90", "vw 100". Undo takes the last one, so the second row is now
    // the end of the table.
    QCOMPARE(rowTexts(form, 1), QStringList({ "   2", "re 90", "clBlack", "ab" }));
    form.Button2Click();
    form.Button2Click();
    QCOMPARE(form.pumoliste.count(), std::size_t { 0 });
    QVERIFY(pixels(form.pumoliste) == emptyPicture);
    // One undo more than there are commands. It changes nothing and shows no message.
    form.Button2Click();
    QCOMPARE(form.pumoliste.count(), std::size_t { 0 });
    QCOMPARE(model->rowCount(), 1);
    QCOMPARE(rowTexts(form, 0), QStringList({ "   1", "", "", "" }));
    QVERIFY(pixels(form.pumoliste) == emptyPicture);
    QVERIFY(f.dialogs->messages.empty());
}

// "Ausführen" and "Rückgängig" change the table by one row, which the view is told as such (a
// reset would make its header pass over every row of a long list); any other change resets it.
// Whatever way the view is told, every row reads as the list stands.
void TestWindow::tableFollowsTheListRowByRow()
{
    // The model stands on a document of its own here, without a window, so the signals counted are
    // those of showCommands for this list.
    const auto document = std::make_shared<DrawingDocument>();
    tpumoliste& liste = document->list();
    CommandTableModel model(document);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    struct Step
    {
        std::vector<double> steps; // the list afterwards: "vw" commands of these lengths
        int inserts, removes, resets; // what the view is told
    };
    // The steps build on each other: what the view is told follows from the row count before and
    // after. Their order must not change, and a new step has to count from the one above it.
    const std::vector<Step> table = {
        { { 10 }, 0, 0, 1 }, // from the empty row to one command: the same one row
        { { 10, 20 }, 1, 0, 0 },
        { { 10, 20, 30 }, 1, 0, 0 },
        { { 10, 20 }, 0, 1, 0 },
        { { 10, 20, 30, 40 }, 0, 0, 1 }, // two more at once
        { { 50, 60, 70, 80, 90 }, 1, 0, 0 }, // another list, one longer
        { { 50, 60, 70, 80 }, 0, 1, 0 },
        { {}, 0, 0, 1 },
    };
    for (const Step& step : table) {
        inserted.clear();
        removed.clear();
        reset.clear();
        // The list is emptied and filled again each time, even when it only grows by one. The
        // model is told the new count once, at the end, and has one net change to report to the
        // view.
        liste.loeschen();
        for (const double w : step.steps)
            liste.anfuegen({ 1, w, clBlack, true });
        model.showCommands(liste.count());
        QCOMPARE(inserted.count(), step.inserts);
        QCOMPARE(removed.count(), step.removes);
        QCOMPARE(reset.count(), step.resets);
        // The empty list of the last step still gives one row, whose command is blank.
        QCOMPARE(model.rowCount(), std::max<int>(1, static_cast<int>(step.steps.size())));
        for (std::size_t row = 0; row < step.steps.size(); ++row)
            QCOMPARE(model.index(static_cast<int>(row), 1).data().toString(),
                     QStringLiteral("vw %1").arg(step.steps[row]));
        if (step.steps.empty())
            QCOMPARE(model.index(0, 1).data().toString(), QString());
    }
}

// The table hears from the drawing which rows changed: the window's commands insert and remove
// rows, however many, and the view is never reset for them.
void TestWindow::windowsCommandsChangeTheTableByTheirRows()
{
    Fixture f;
    TForm1& form = *f.form;
    QAbstractItemModel* model = form.StringGrid1->model();
    QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy reset(model, &QAbstractItemModel::modelReset);
    const auto rowsOf = [](const QSignalSpy& spy, int i) {
        // rowsInserted and rowsRemoved carry the parent, the first row and the last row. Arguments
        // 1 and 2 are therefore the range, counted from 0 and with both ends included.
        return std::pair { spy.at(i).at(1).toInt(), spy.at(i).at(2).toInt() };
    };
    form.Edit1->setText(QStringLiteral("50"));
    for (int i = 0; i < 3; ++i)
        form.Button1->click();
    // The empty row becomes the first command's; then one row each.
    QCOMPARE(inserted.count(), 2);
    QCOMPARE(rowsOf(inserted, 0), std::pair(1, 1));
    // Three commands give two insertions, because row 0 existed before the first of them.
    QCOMPARE(rowsOf(inserted, 1), std::pair(2, 2));
    form.Button2->click();
    QCOMPARE(removed.count(), 1);
    QCOMPARE(rowsOf(removed, 0), std::pair(2, 2));
    // Two commands are left, rows 0 and 1. Clearing removes row 1 alone; row 0 stays and turns
    // into the blank row.
    form.Allesloeschen1->trigger();
    QCOMPARE(removed.count(), 2);
    QCOMPARE(rowsOf(removed, 1), std::pair(1, 1));
    QCOMPARE(model->rowCount(), 1);
    QCOMPARE(rowTexts(form, 0), QStringList({ "   1", "", "", "" }));
    for (int i = 0; i < 2; ++i)
        form.Button1->click();
    form.document().append(std::vector<tbefehl>(5, tbefehl { 3, 72, clRed, true }));
    // Five commands appended at once to a list of two arrive as a single insertion of rows 2 to 6,
    // not as five.
    QCOMPARE(rowsOf(inserted, inserted.count() - 1), std::pair(2, 6));
    QCOMPARE(model->rowCount(), 7);
    QCOMPARE(rowTexts(form, 6), QStringList({ "   7", "re 72", "clRed", "ab" }));
    // The spy was never cleared, so this covers the whole course of the test, including the
    // clearing.
    QCOMPARE(reset.count(), 0);
}

namespace {

// Watches what a widget paints: the union of the regions of its paint events.
class PaintWatch : public QObject
{
public:
    // The watched widget becomes the parent, so a watch made with new would end with it. In the
    // test the watch is a local made after the window and therefore ends first, which takes it off
    // the widget again.
    explicit PaintWatch(QWidget* widget)
        : QObject(widget)
    {
        widget->installEventFilter(this);
    }
    // Hands over what has been collected and starts anew, so each call reports the painting since
    // the one before.
    QRegion take() { return std::exchange(painted_, QRegion()); }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted_ += static_cast<QPaintEvent*>(event)->region();
        // Returning false lets the event go on to the widget, which has to paint itself as usual
        // for the measurement to mean anything.
        return false;
    }

private:
    QRegion painted_;
};

// What the screen shows of a widget, as it was painted: part by part.
QImage onScreen(QWidget* widget)
{
    // The screen grab is given in coordinates of the window, so the widget's corner is converted
    // first. Unlike QWidget::grab, this does not ask the widget to paint anew, and so parts left
    // stale by a partial repaint stay visible. The common format lets the two images be compared
    // with ==.
    const QPoint at = widget->mapTo(widget->window(), QPoint(0, 0));
    return widget->screen()
        ->grabWindow(widget->window()->winId(), at.x(), at.y(), widget->width(), widget->height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

} // namespace

// A command more or less repaints the table's row that its scrolling uncovers, not every row it
// shows; what it shows then is what a whole repaint would show.
void TestWindow::tableRepaintsOnlyTheRowsThatChanged()
{
    Fixture f;
    TForm1& form = *f.form;
    QWidget* rows = form.StringGrid1->viewport();
    // Watches the viewport, where a table view paints its cells. What the headers and scroll bars
    // paint is not counted.
    PaintWatch watch(rows);
    const int rowHeight = form.StringGrid1->rowHeight(0);
    // The rows' worth of pixels a region covers.
    const auto rowsIn = [&](const QRegion& region) {
        int pixels = 0;
        // The rectangles of a region do not overlap, so their areas can be added up. A strip as
        // wide as the view and one row high gives 1.0, two such strips give 2.0.
        for (const QRect& r : region)
            pixels += r.width() * r.height();
        return static_cast<double>(pixels) / (rows->width() * rowHeight);
    };
    // What the view paints once it has laid itself out; nothing when it never paints.
    const auto settled = [&] {
        QRegion painted;
        // The view lays itself out later, through the event loop, so the paint is waited for. The
        // condition collects the regions as it goes, because take() empties the watch on each try.
        const bool done = QTest::qWaitFor([&] {
            painted += watch.take();
            return !painted.isEmpty();
        });
        QCoreApplication::processEvents();
        // Adds what was painted in the last round of events, so that a second repaint following
        // the first is counted too. A wait that ran out gives an empty region, which the callers
        // reject.
        return done ? painted + watch.take() : QRegion();
    };
    // Looking repaints the window (the grab changes its activation): what that paints is not
    // the next command's.
    const auto shownAsWhole = [&] {
        // The screen is read before the widget is asked to paint itself as a whole.
        const QImage shown = onScreen(rows);
        const QImage whole = rows->grab().toImage().convertToFormat(QImage::Format_RGB32);
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
        // Throws away the painting caused by the grabs, which the watch has seen as well.
        // Otherwise the next command would seem to have repainted every row.
        watch.take();
        return shown == whole;
    };

    // The empty row becomes the first command's as rows come, and empty again as they go.
    form.document().append(std::vector<tbefehl>(3, tbefehl { 3, 45, clRed, true }));
    QVERIFY(!settled().isEmpty());
    QVERIFY(shownAsWhole());
    form.Allesloeschen1->trigger();
    QVERIFY(!settled().isEmpty());
    QCOMPARE(cell(form, 0, 1), QString());
    QVERIFY(shownAsWhole());

    // 60 rows of 18 pixels are 1080 pixels, more than twice the table's height of 462, so from
    // here on one more command makes the view scroll.
    form.document().append(std::vector<tbefehl>(60, tbefehl { 1, 5, clBlack, true }));
    QVERIFY(!settled().isEmpty());
    QVERIFY(shownAsWhole());
    form.Edit1->setText(QStringLiteral("77"));
    form.Button1->click();
    // The bound of 1.01 rows below leaves room for the division but not for a second row.
    QRegion painted = settled();
    QVERIFY(!painted.isEmpty());
    // The new row, uncovered as the rows move up by one.
    QVERIFY2(rowsIn(painted) <= 1.01, qPrintable(QStringLiteral("%1 rows").arg(rowsIn(painted))));
    // Rows count from 0, so the 61st command is in row 60.
    QCOMPARE(cell(form, 60, 1), QStringLiteral("vw 77"));
    QVERIFY(shownAsWhole());

    form.Button2->click();
    painted = settled();
    QVERIFY(!painted.isEmpty());
    // The row the others uncover as they move down by one.
    QVERIFY2(rowsIn(painted) <= 1.01, qPrintable(QStringLiteral("%1 rows").arg(rowsIn(painted))));
    QCOMPARE(cell(form, 59, 1), QStringLiteral("vw 5"));
    QVERIFY(shownAsWhole());

    // A table rebuilt as a whole is repainted whole.
    form.pumoliste.anfuegen(tbefehl { 3, 90, clRed, true });
    // The command went into the list directly, past the document, so the table has to be told with
    // TabAusgabe. That rebuilds it whole, in contrast to the single rows above.
    form.TabAusgabe(form.StringGrid1);
    painted = settled();
    QCOMPARE(painted.boundingRect(), rows->rect());
    QVERIFY(shownAsWhole());
}

void TestWindow::tableScrollBarShowsEveryChange_data()
{
    QTest::addColumn<int>("rows");
    // With 20 rows the table needs 360 pixels and fits its height of 462; 12 more make 576 and
    // need the bar. This row therefore crosses the border in both directions.
    QTest::addColumn<int>("steps");
    // The view holds about 28 rows: the bar comes and goes.
    QTest::newRow("bar appears and goes") << 20 << 12;
    QTest::newRow("handle shrinks and moves") << 60 << 3;
    QTest::newRow("handle stays") << 5000 << 3;
}

// Commands added and taken back one by one: after each, the table's scroll bar shows on the screen
// what a whole repaint of it shows.
void TestWindow::tableScrollBarShowsEveryChange()
{
    QFETCH(int, rows);
    QFETCH(int, steps);
    Fixture f;
    TForm1& form = *f.form;
    QScrollBar* bar = form.StringGrid1->verticalScrollBar();
    const auto settle = [] {
        for (int i = 0; i < 3; ++i) {
            // Handling posted events can post further ones, for layout and then for painting, so a
            // single round may not be enough.
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    };
    // A hidden bar shows nothing to compare.
    const auto shownAsWhole = [&] {
        settle();
        // Counts as correct, which lets the first row of the table run its steps before the bar
        // has appeared.
        if (!bar->isVisible())
            return true;
        const QImage shown = onScreen(bar);
        return shown == bar->grab().toImage().convertToFormat(QImage::Format_RGB32);
    };
    form.document().append(
        std::vector<tbefehl>(static_cast<std::size_t>(rows), tbefehl { 1, 5, clBlack, true }));
    QVERIFY(shownAsWhole());
    const auto stepTrace
        = [&](const char* what, int step) { return QStringLiteral("%1 %2").arg(what).arg(step); };
    for (int step = 1; step <= steps; ++step) {
        form.Button1->click();
        QVERIFY2(shownAsWhole(), qPrintable(stepTrace("added", step)));
    }
    QVERIFY(bar->isVisible());
    // After the last command added the table stands at its end, so the newest command is in view.
    QCOMPARE(bar->value(), bar->maximum());
    for (int step = 1; step <= steps; ++step) {
        form.Button2->click();
        QVERIFY2(shownAsWhole(), qPrintable(stepTrace("taken back", step)));
    }
    // Scrolled to the top and back to the end.
    bar->setValue(bar->minimum());
    QVERIFY(shownAsWhole());
    // Adds a command while the table is scrolled to the top, where the bar has to jump and not
    // just move by a row.
    form.Button1->click();
    QVERIFY(shownAsWhole());
}

void TestWindow::tableRowsTakenBackAtItsEnd_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("undos");
    QTest::newRow("one of many") << 3000 << 1;
    QTest::newRow("several of many") << 3000 << 7;
    // Six undos on four commands: the last two meet an empty list and have to leave the blank row
    // as it is.
    QTest::newRow("down to the one empty row") << 4 << 6;
}

// Rows taken back one by one at the table's end: the rows left stand where they stood, the last
// of them at the bottom of the view while the view shows the end, and nothing below it.
void TestWindow::tableRowsTakenBackAtItsEnd()
{
    QFETCH(int, rows);
    QFETCH(int, undos);
    Fixture f;
    TForm1& form = *f.form;
    QTableView* grid = form.StringGrid1;
    form.document().append(
        std::vector<tbefehl>(static_cast<std::size_t>(rows), tbefehl { 3, 1, clBlue, true }));
    const int rowHeight = grid->rowHeight(0);
    for (int undo = 1; undo <= undos; ++undo) {
        form.Button2->click();
        // Gives the view its turn to lay itself out before its positions are read.
        QCoreApplication::processEvents();
        // With 4 rows and the sixth undo this is max(1, -2) = 1, the blank row.
        const int left = std::max(1, rows - undo);
        QCOMPARE(grid->model()->rowCount(), left);
        QCOMPARE(grid->verticalHeader()->count(), left);
        // With 3000 rows of 18 pixels and one undo, 2999 rows are left: the header is 2999 * 18 =
        // 53982 long and its last section starts at 2998 * 18 = 53964. A header that kept the
        // removed section would miss both.
        QCOMPARE(grid->verticalHeader()->length(), left * rowHeight);
        QCOMPARE(grid->verticalHeader()->sectionPosition(left - 1), (left - 1) * rowHeight);
        // The pixel just below the last row belongs to no row; -1 is Qt's answer for that.
        QCOMPARE(grid->rowAt(grid->rowViewportPosition(left - 1) + rowHeight), -1);
        // When the rows do not fit the view, the last one ends exactly at its lower edge, without
        // a gap. When they fit, there may be room below, so nothing is asked.
        if (grid->verticalScrollBar()->isVisible())
            QCOMPARE(grid->rowViewportPosition(left - 1) + rowHeight, grid->viewport()->height());
    }
    QCOMPARE(cell(form, 0, 0), QStringLiteral("   1"));
    QCOMPARE(cell(form, std::max(1, rows - undos) - 1, 1),
             rows > undos ? QStringLiteral("re 1") : QString());
}

// The table's header on a model that removes rows anywhere, a hidden row among them: each row
// left keeps its section, hidden or not, as Qt's own header keeps it.
void TestWindow::rowHeaderFollowsRowsRemovedAnywhere()
{
    QTableView view;
    auto* header = new RowHeader(&view);
    view.setVerticalHeader(header);
    QStandardItemModel model(10, 2);
    for (int row = 0; row < 10; ++row)
        model.setItem(row, 0, new QStandardItem(QString::number(row)));
    view.setModel(&model);
    // Called once the view has its model. A false answer ends the test here, because the steps
    // below rely on the header following this model.
    QVERIFY(header->followRemovedRows(&model));
    header->hideSection(6);
    // Writes the texts of the rows in order of their sections, with a minus before a hidden one.
    // The hidden mark comes from the header and the text from the model, so the minus stands
    // before 6 as long as the two agree.
    const auto shownRows = [&] {
        QStringList rows;
        for (int section = 0; section < header->count(); ++section)
            rows << (header->isSectionHidden(section) ? QStringLiteral("-") : QString())
                    + model.item(section, 0)->text();
        return rows.join(' ');
    };
    // The arguments are the first row and the number of rows. Row 6 moves up to section 4, and its
    // hidden mark has to move along.
    model.removeRows(2, 2); // 2 and 3
    QCOMPARE(shownRows(), QStringLiteral("0 1 4 5 -6 7 8 9"));
    model.removeRows(7, 1); // 9, at the end
    QCOMPARE(shownRows(), QStringLiteral("0 1 4 5 -6 7 8"));
    model.removeRows(0, 1);
    QCOMPARE(shownRows(), QStringLiteral("1 4 5 -6 7 8"));
    QCOMPARE(header->hiddenSectionCount(), 1);
    // Removes the hidden row together with the rest; no section may be left over for it.
    model.removeRows(0, model.rowCount());
    QCOMPARE(header->count(), 0);
}

// A window that ends in the middle of a playback, with an observer of its document that outlives
// it: nothing calls into what has ended (the sanitizer tree would tell).
void TestWindow::theWindowEndsWhileItsDocumentIsWatched()
{
    struct Counter : DrawingObserver
    {
        int changes = 0;
        // Counts the notices and ignores their argument. Nothing in this test takes an observer
        // off the document by hand.
        void changed(std::size_t) override { ++changes; }
    };
    // Declared outside the block, so it is still there when the window has ended and can be asked
    // for its count.
    Counter outliving;
    {
        Fixture f;
        TForm1& form = *f.form;
        form.document().subscribe(outliving);
        form.document().append(std::vector<tbefehl>(40, tbefehl { 3, 9, clBlue, true }));
        // Forty commands in one append are one change for an observer.
        QCOMPARE(outliving.changes, 1);
        form.findChild<QAction*>(QStringLiteral("Abspielen1"))->trigger();
        form.findChild<QAction*>(QStringLiteral("Anhalten1"))->trigger();
        form.StringGrid1->selectRow(5);
        QCoreApplication::processEvents();
        {
            // Ends at the closing brace while still subscribed. The click that follows sends a
            // notice to the document's observers, which must not reach this one.
            Counter shortLived;
            form.document().subscribe(shortLived);
        }
        form.Button1->click();
        QCOMPARE(outliving.changes, 2);
        form.close();
    }
    // Closing left the list for a later start and emptied it, which it heard; the document has
    // let go of it since, so its own end touches nothing of the window's.
    QCOMPARE(outliving.changes, 3);
}

void TestWindow::tableShowsColourAndPen()
{
    Fixture f;
    TForm1& form = *f.form;
    // Index 9 is the grid's entry for clRed. The unchecked CheckBox1 lifts the pen, which the
    // table shows as "hoch" in place of "ab".
    form.ColorGrid1->setForegroundIndex(9);
    form.CheckBox1->setChecked(false);
    form.Button1Click();
    QCOMPARE(rowTexts(form, 0), QStringList({ "   1", "vw 100", "clRed", "hoch" }));
    // Pen up: the turtle moved without drawing, so no red on the picture.
    for (int x = 190; x < 280; ++x)
        QVERIFY(form.pumoliste.Canvas().Pixel(x, 218) != clRed);
}

void TestWindow::tableRowNumbers()
{
    Fixture f;
    TForm1& form = *f.form;
    for (int i = 0; i < 100; ++i)
        form.pumoliste.anfuegen(tbefehl { 3, 3.6, clGreen, true });
    // The list was filled directly, so the table does not follow by itself and is rebuilt by this
    // call.
    form.TabAusgabe(form.StringGrid1);
    QCOMPARE(form.StringGrid1->model()->rowCount(), 100);
    // Numbers are padded on the left to four characters: 9 has three blanks, 10 has two and 100
    // has one.
    QCOMPARE(cell(form, 8, 0), QStringLiteral("   9"));
    QCOMPARE(cell(form, 9, 0), QStringLiteral("  10"));
    QCOMPARE(rowTexts(form, 99), QStringList({ " 100", "re 3,6", "clGreen", "ab" }));
    QVERIFY(form.pumoliste.startpos());
    // Puts the table back to the single blank row it had at the start.
    form.StartTab(form.StringGrid1);
    QCOMPARE(form.StringGrid1->model()->rowCount(), 1);
    QCOMPARE(rowTexts(form, 0), QStringList({ "   1", "", "", "" }));
}

void TestWindow::tableOfAMillionCommands()
{
    Fixture f;
    TForm1& form = *f.form;
    // Goes past the edits, whose limit of 1000 for distances does not apply to what the list
    // takes. Even values have the pen down, so the last one, 999999, is shown as "hoch".
    for (int i = 0; i < 1000000; ++i)
        form.pumoliste.anfuegen(tbefehl { 1, double(i), clWhite, i % 2 == 0 });
    form.TabAusgabe(form.StringGrid1);
    form.StringGrid1->scrollToBottom();
    QCOMPARE(form.StringGrid1->model()->rowCount(), 1000000);
    // The number has seven digits and is shown in full: the width of four is a minimum.
    QCOMPARE(rowTexts(form, 999999), QStringList({ "1000000", "vw 999999", "clWhite", "hoch" }));
    form.Allesloeschen1->trigger();
    QCOMPARE(form.StringGrid1->model()->rowCount(), 1);
}

void TestWindow::unknownCodeFromFileKeepsRow()
{
    Fixture f;
    TForm1& form = *f.form;
    // 42 is none of the eight command codes, and the colour is one that the table has no name for.
    form.pumoliste.anfuegen(tbefehl { 42, 1, 0x00C0DCC0, true });
    form.TabAusgabe(form.StringGrid1);
    // A colour without a name is shown as its value, with a dollar sign and eight hexadecimal
    // digits.
    QCOMPARE(cell(form, 0, 2), QStringLiteral("$00C0DCC0"));
    QCOMPARE(cell(form, 0, 3), QStringLiteral("ab"));
    // Checks no more than that the value ends the text, and leaves open what stands in the place
    // of the command's name.
    QVERIFY(cell(form, 0, 1).endsWith(QStringLiteral(" 1")));
}

void TestWindow::scrollBarsReachTheirHandlers()
{
    Fixture f;
    TForm1& form = *f.form;
    // Each bar turns about its own axis: ScrollBar2 sets winkel_x, ScrollBar1 winkel_y and
    // ScrollBar3 winkel_z. The numbers of the bars do not follow the order of the axes.
    form.ScrollBar2->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    QCOMPARE(form.ScrollBar2->value(), 1);
    QCOMPARE(form.winkel_x, 1.0);
    // One degree about +x: links turns from +y towards +z, oben from +z towards -y.
    const double c = std::cos(std::acos(-1.0) / 180);
    const double s = std::sin(std::acos(-1.0) / 180);
    // A turn about x leaves richtung alone, as it points along x. The other two change by little:
    // the cosine of 1 degree is about 0.99985 and the sine about 0.01745, so the sign of s shows
    // the direction of the turn.
    QVERIFY(near(form.pumo.richtung, tvektor { 1, 0, 0 }));
    QVERIFY(near(form.pumo.links, tvektor { 0, c, s }));
    QVERIFY(near(form.pumo.oben, tvektor { 0, -s, c }));
    form.ScrollBar1->triggerAction(QAbstractSlider::SliderToMinimum);
    QCOMPARE(form.winkel_y, -180.0);
    // One wheel step moves the bar once (not twice) and reports where it ended.
    const QPointF at(8, 200);
    // An angle delta of 120 is one notch of an ordinary wheel. The sign of the result is left
    // open; the checks ask for the amount and for winkel_z being the same as the bar.
    QWheelEvent wheel(at, form.ScrollBar3->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(form.ScrollBar3, &wheel);
    QVERIFY(form.ScrollBar3->value() != 0);
    QCOMPARE(form.winkel_z, double(form.ScrollBar3->value()));
    // A wheel step is limited to the page step of 1 degree; handled twice it would be 2.
    QCOMPARE(std::abs(form.ScrollBar3->value()), 1);
}

void TestWindow::resizeMovesControlsAndPicture()
{
    Fixture f;
    TForm1& form = *f.form;
    form.Button1Click(); // vw 100
    const QSize before = form.size();
    form.resize(before + QSize(200, 100));
    // A resize can take effect later through the event loop, so this check is tried again until it
    // holds. The ones after it rely on that.
    QTRY_COMPARE(form.centralWidget()->size(), QSize(992, 596));
    // The drawing takes up all the extra room: 378 + 200 = 578 wide and 436 + 100 = 536 high.
    QCOMPARE(form.PaintBox1->geometry(), QRect(32, 18, 578, 536));
    QCOMPARE(form.GroupBox4->geometry(), QRect(6, 0, 643, 589));
    // The right-hand column keeps its size and moves by 200, from 680 to 880. GroupBox3 below
    // moves by the same amount and also grows by 100 in height.
    QCOMPARE(form.GroupBox1->geometry(), QRect(880, 0, 105, 265));
    QCOMPARE(form.GroupBox2->geometry(), QRect(880, 272, 105, 153));
    QCOMPARE(form.GroupBox3->geometry(), QRect(656, 0, 217, 589));
    QCOMPARE(form.StringGrid1->geometry(), QRect(8, 18, 201, 562));
    QCOMPARE(form.Button2->geometry(), QRect(880, 564, 105, 25));
    QCOMPARE(form.ScrollBar1->geometry(), QRect(32, 562, 578, 17));
    QCOMPARE(form.ScrollBar2->geometry(), QRect(8, 18, 16, 536));
    QCOMPARE(form.ScrollBar3->geometry(), QRect(618, 18, 16, 536));
    QCOMPARE(form.pumoliste.Width(), 578);
    QCOMPARE(form.pumoliste.Height(), 536);
    // The origin is at the new centre (289, 268); the line of "vw 100" runs to the right.
    QCOMPARE(form.pumoliste.Canvas().Pixel(289, 268), clBlack);
    QCOMPARE(form.pumoliste.Canvas().Pixel(340, 268), clBlack);
    // The line was at y = 218 in the smaller picture. White there shows that the picture was drawn
    // anew around its new centre.
    QCOMPARE(form.pumoliste.Canvas().Pixel(340, 218), clWhite);

    form.resize(before);
    QTRY_COMPARE(form.PaintBox1->size(), QSize(378, 436));
    QCOMPARE(form.pumoliste.Width(), 378);
    // Back at the old size the line runs from 189 to 289 again, so x = 240 lies on it.
    QCOMPARE(form.pumoliste.Canvas().Pixel(240, 218), clBlack);
}

void TestWindow::minimumSizeHolds()
{
    Fixture f;
    TForm1& form = *f.form;
    form.resize(300, 200);
    // Lets waiting events run, so that a later layout would have had the chance to shrink the
    // window.
    QTest::qWait(0);
    QVERIFY(form.centralWidget()->width() >= 792);
    QVERIFY(form.centralWidget()->height() >= 496);
    QCOMPARE(form.size(), QSize(792, 514));
    QCOMPARE(form.PaintBox1->size(), QSize(378, 436));
    QCOMPARE(form.pumoliste.Width(), 378);
    QCOMPARE(form.pumoliste.Height(), 436);
}

void TestWindow::smallScreenScrollsThePanels()
{
    Fixture f;
    TForm1& form = *f.form;
    auto* scroll = form.findChild<QScrollArea*>(QStringLiteral("ClientScroll"));
    QVERIFY(scroll != nullptr);
    // At its normal size the form has nothing to scroll, so the scroll area does not show.
    QCOMPARE(scroll->verticalScrollBar()->maximum(), 0);
    // 1366 x 768 at 150 %: 910 x 512 pixels of 96 dpi, less a panel.
    const QRect available(0, 0, 910, 480);
    form.fitToScreen(available);
    // The window with the layout's frame (4 + 4 wide, 24 + 4 high) fits, and cannot be made
    // smaller than that.
    QVERIFY(form.height() + 28 <= available.height());
    // The height is what falls short: 480 - 28 leaves 452 for a window that needs 514. In width
    // 792 + 8 = 800 fits into 910, which is why the panels scroll up and down but not sideways.
    QVERIFY(form.width() + 8 <= available.width());
    QVERIFY(available.contains(form.geometry()));
    form.resize(300, 200);
    QTRY_VERIFY(form.height() + 28 >= available.height() - 1);
    // The panels keep the layout and scroll; every control can be reached.
    QTRY_VERIFY(scroll->verticalScrollBar()->isVisible());
    QVERIFY(scroll->verticalScrollBar()->maximum() > 0);
    // The drawing keeps the size of the layout. It is scrolled and not squeezed into the smaller
    // window.
    QTRY_COMPARE(form.PaintBox1->size(), QSize(378, 436));
    QVERIFY(!scroll->horizontalScrollBar()->isVisible());
    for (QWidget* control :
         { static_cast<QWidget*>(form.Button2), static_cast<QWidget*>(form.GroupBox1),
           static_cast<QWidget*>(form.ScrollBar1) }) {
        // With margins of 0 the area scrolls no further than needed, so the control may end
        // exactly at the viewport's edge. The check below asks for the whole control and not just
        // a part of it.
        scroll->ensureWidgetVisible(control, 0, 0);
        const QRect shown(control->mapTo(scroll->viewport(), QPoint(0, 0)), control->size());
        QVERIFY2(scroll->viewport()->rect().contains(shown), qPrintable(control->objectName()));
    }
    // On a screen that holds it, the layout's window again, nothing scrolls.
    form.fitToScreen(QRect(0, 0, 1920, 1050));
    // fitToScreen has to lift the limits it set for the small screen, or the window would stay at
    // the smaller height.
    QTRY_COMPARE(form.size(), QSize(792, 514));
    QTRY_COMPARE(scroll->verticalScrollBar()->maximum(), 0);
    QCOMPARE(form.centralWidget()->size(), QSize(792, 496));
}

void TestWindow::closingEmptiesTheList()
{
    Fixture f;
    TForm1& form = *f.form;
    form.Button1Click();
    form.Button1Click();
    // close() returns true when the window accepts it. No message may come up, so closing does not
    // ask about the commands still in the list.
    QVERIFY(form.close());
    QCOMPARE(form.pumoliste.count(), std::size_t { 0 });
    QVERIFY(f.dialogs->messages.empty());
}

void TestWindow::errorBoxText_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    QTest::newRow("letter") << "Dateizugriff verweigert"
                            << "Dateizugriff verweigert.";
    QTest::newRow("digit") << "E/A-Fehler 5"
                           << "E/A-Fehler 5.";
    QTest::newRow("dot") << "Fertig."
                         << "Fertig.";
    QTest::newRow("exclamation") << "Halt!"
                                 << "Halt!";
    // The rows pin down where the dot is added: not after "!", "," or ".", which sort up to the
    // dot, but after "/", digits and letters, which sort after it. An empty message stays empty.
    QTest::newRow("comma sorts before the dot") << "a,"
                                                << "a,";
    QTest::newRow("slash sorts after the dot") << "a/"
                                               << "a/.";
    QTest::newRow("empty") << ""
                           << "";
}

void TestWindow::errorBoxText()
{
    QFETCH(QString, message);
    QFETCH(QString, shown);
    // The leading :: is needed because the test has the same name as the function and would be
    // found first.
    QCOMPARE(::errorBoxText(message), shown);
}

void TestWindow::guardShowsErrorsAndGoesOn_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("shown");
    QTest::newRow("I/O error while opening") << "Oeffnen1"
                                             << "Dateizugriff verweigert.";
    QTest::newRow("clipboard") << "Kopieren1"
                               << "Zwischenablage kann nicht geöffnet werden.";
}

void TestWindow::guardShowsErrorsAndGoesOn()
{
    QFETCH(QString, action);
    QFETCH(QString, shown);
    Fixture f;
    TForm1& form = *f.form;
    form.Button1Click();
    f.dialogs->onOpen = [] { throw EInOutError(5, "Dateizugriff verweigert"); };
    f.dialogs->onClipboard
        = [] { throw std::runtime_error("Zwischenablage kann nicht geöffnet werden"); };
    form.findChild<QAction*>(action)->trigger();
    QCOMPARE(f.dialogs->messages.size(), std::size_t { 1 });
    // Errors caught by the guard carry the application's name as caption, whereas a faulty entry
    // in an edit is shown under "Fehler".
    QCOMPARE(f.dialogs->messages[0].caption, QApplication::applicationName());
    QCOMPARE(f.dialogs->messages[0].text, shown);
    QCOMPARE(f.dialogs->messages[0].icon, QMessageBox::Critical);
    // The program goes on with the state reached.
    QCOMPARE(form.pumoliste.count(), std::size_t { 1 });
    // A command given by mouse after the error shows that the window still takes events and that
    // list and table still agree.
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    QCOMPARE(form.pumoliste.count(), std::size_t { 2 });
    QCOMPARE(form.StringGrid1->model()->rowCount(), 2);
}

// Supplies main() with a QApplication, which the widgets need. The include after it brings in the
// meta-object code that moc makes for a Q_OBJECT class defined in a source file.
QTEST_MAIN(TestWindow)
#include "test_window.moc"
