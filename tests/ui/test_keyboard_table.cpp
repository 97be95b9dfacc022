// The window in daily use by keyboard: focus at start, which keys choose a command, tab stops,
// focus marks, no menu shortcuts; and the command table's readable cells, fixed column and rows.

#include "ui/CommandCellDelegate.h"
#include "ui/TColorGrid.h"
#include "ui/Vezodoziri3_U.h"

#include "FakeDialogs.h"
#include "WindowFixture.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QHelpEvent>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTableView>
#include <QTest>
#include <QToolTip>

#include <memory>

namespace {

// Fixes the base's two arguments in one place. Each test function builds its own Fixture, and so
// does each data row, so no test starts with commands or focus left by another.
struct Fixture : WindowFixture
{
    Fixture()
        : WindowFixture(',', true)
    {
    }
};

// Reads the text from the model, not from the painted table, so a cell that is scrolled out of
// view can be read too.
QString cell(const TForm1& form, int row, int column)
{
    const QAbstractItemModel* model = form.StringGrid1->model();
    return model->data(model->index(row, column)).toString();
}

// Column 1 holds the command texts, such as "vw 50". Comparing the whole list also catches a row
// too many: a command executed by mistake fails the test even if the expected one is there.
QStringList commandColumn(const TForm1& form)
{
    QStringList texts;
    for (int row = 0; row < form.StringGrid1->model()->rowCount(); ++row)
        texts << cell(form, row, 1);
    return texts;
}

// Presses Tab (or Shift+Tab) on whatever has the focus until the target has it.
bool tabTo(QWidget* target, Qt::Key key = Qt::Key_Tab)
{
    // The limit of 40 presses ends the search when the target is not in the tab order; the result
    // is then false. A target that already has the focus gets no key press. Some widget must have
    // the focus at the start, as the key is sent to it.
    for (int i = 0; i < 40 && QApplication::focusWidget() != target; ++i)
        QTest::keyClick(QApplication::focusWidget(), key);
    return QApplication::focusWidget() == target;
}

// Converted to QImage because images compare pixel by pixel with == and !=.
QImage shot(QWidget* widget)
{
    return widget->grab().toImage();
}

// Moves the focus to Button2, or to Button1 when Button2 is the widget under test. Otherwise the
// widget would keep the focus it is meant to lose.
void focusElsewhere(TForm1& form, QWidget* widget)
{
    QWidget* other = widget == form.Button2 ? static_cast<QWidget*>(form.Button1) : form.Button2;
    other->setFocus(Qt::TabFocusReason);
}

} // namespace

// Qt Test runs the private slots in the order declared here, initTestCase first. A slot ending in
// _data fills the table of rows for the slot of the same name, which then runs once per row.
class TestKeyboardTable : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void focusStartsInTheFirstEdit();
    void focusKeysChooseNoCommand_data();
    void focusKeysChooseNoCommand();
    void checkedRadioButtonIsTheOnlyTabStop();
    void tabCyclesThroughTheControlsOnly();
    void focusedControlsShowTheFocus_data();
    void focusedControlsShowTheFocus();
    void menuHasNoShortcuts();
    void ctrlZInAnEditBelongsToTheEdit();
    void firstKeyReplacesTheValueAfterAnInterruption_data();
    void firstKeyReplacesTheValueAfterAnInterruption();

    void windowFontIsACondensedSansAtElevenPixels();
    void cellTextsFitTheirColumns_data();
    void cellTextsFitTheirColumns();
    void longerTextsShowInATooltip_data();
    void longerTextsShowInATooltip();
    void captionsFitWithTheWindowFont();
    void fixedColumnAndRowHeights();
    void tableFollowsTheNewestRow();
};

void TestKeyboardTable::initTestCase()
{
    // Makes Qt draw its own dialogs instead of the platform's; set here, before the first test
    // creates its window.
    QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
}

void TestKeyboardTable::focusStartsInTheFirstEdit()
{
    Fixture f;
    TForm1& form = *f.form;
    // The focus arrives with the window's activation, through the event loop, so the test waits
    // for it rather than reading it once.
    QTRY_COMPARE(QApplication::focusWidget(), form.Edit1);
    // The selection is what lets the typing below replace the value. With the cursor merely behind
    // "100", typing 50 would give "10050".
    QCOMPARE(form.Edit1->selectedText(), QStringLiteral("100"));
    // A pupil types a value at once and presses Enter.
    QTest::keyClicks(QApplication::focusWidget(), "50");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(commandColumn(form), QStringList { "vw 50" });
}

void TestKeyboardTable::focusKeysChooseNoCommand_data()
{
    QTest::addColumn<Qt::Key>("key");
    QTest::newRow("Tab") << Qt::Key_Tab;
    // Qt reports Shift+Tab as a key of its own, Key_Backtab, so no modifier is passed.
    QTest::newRow("Shift+Tab") << Qt::Key_Backtab;
}

// Chooses command 3, types 45, then walks with one key past the other edits to Button1. Had an
// edit on the way chosen its own command, the index would no longer be 3 and the row would not
// read "re 45".
void TestKeyboardTable::focusKeysChooseNoCommand()
{
    QFETCH(Qt::Key, key);
    Fixture f;
    TForm1& form = *f.form;
    // The point near the left edge hits the button's indicator; without a point, mouseClick would
    // aim at the widget's centre.
    QTest::mouseClick(form.RadioButton3, Qt::LeftButton, {}, QPoint(5, 12));
    // Clicking the radio button hands the focus on to its edit, where the value can be typed at
    // once.
    QCOMPARE(QApplication::focusWidget(), form.Edit3);
    QTest::keyClicks(form.Edit3, "45");
    // Through every edit below (or above) "re" without choosing its command.
    const QWidget* passed = key == Qt::Key_Tab ? form.Edit8 : form.Edit1;
    // Tab goes down from Edit3 through Edit4 to Edit8, Backtab goes up through Edit2 to Edit1.
    QVERIFY(tabTo(const_cast<QWidget*>(passed), key));
    QVERIFY(form.RadioButton3->isChecked());
    QCOMPARE(form.Radiobuttonindex(), 3);
    // Goes on in the same direction. Backwards from Edit1 the order wraps round to its end, where
    // the two buttons stand.
    QVERIFY(tabTo(form.Button1, key));
    QCOMPARE(form.Radiobuttonindex(), 3);
    // Space presses the focused button, which executes the command still chosen.
    QTest::keyClick(form.Button1, Qt::Key_Space);
    QCOMPARE(commandColumn(form), QStringList { "re 45" });
}

void TestKeyboardTable::checkedRadioButtonIsTheOnlyTabStop()
{
    Fixture f;
    TForm1& form = *f.form;
    // Collects the numbers of the radio buttons that Tab can reach. TabFocus is one bit of the
    // policy, so it is tested with & and also found in combined policies such as StrongFocus.
    const auto tabStops = [&form] {
        QList<int> stops;
        for (int n = 1; n <= 8; ++n) {
            const auto* radio
                = form.findChild<QRadioButton*>(QStringLiteral("RadioButton%1").arg(n));
            if (radio->focusPolicy() & Qt::TabFocus)
                stops << n;
        }
        return stops;
    };
    QCOMPARE(tabStops(), QList<int> { 1 });
    form.Edit5->setFocus(Qt::MouseFocusReason);
    // Typing in an edit chooses its command, unlike merely passing through it. The tab stop has to
    // move along, from button 1 to button 5.
    QTest::keyClicks(form.Edit5, "4");
    QVERIFY(form.RadioButton5->isChecked());
    QCOMPARE(tabStops(), QList<int> { 5 });
    // The tab order goes from "Pumo zeigen" to the checked button and on to the colour grid.
    form.CheckBox2->setFocus(Qt::TabFocusReason);
    QTest::keyClick(form.CheckBox2, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), form.RadioButton5);
    QTest::keyClick(form.RadioButton5, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), form.ColorGrid1);
    // The way back must lead to the same button, not to a neighbour in the group.
    QTest::keyClick(form.ColorGrid1, Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), form.RadioButton5);
}

void TestKeyboardTable::tabCyclesThroughTheControlsOnly()
{
    Fixture f;
    TForm1& form = *f.form;
    form.Edit1->setFocus(Qt::TabFocusReason);
    QCOMPARE(QApplication::focusWidget(), form.Edit1);
    // One round of Tab from the first edit back to it, in the layout's order; the scroll area
    // that holds the panels on small screens is no stop of its own.
    const QStringList expected { "Edit1",        "Edit2",      "Edit3",   "Edit4",     "Edit5",
                                 "Edit6",        "Edit7",      "Edit8",   "CheckBox1", "CheckBox2",
                                 "RadioButton1", "ColorGrid1", "Button1", "Button2" };
    // Edit1 is entered by hand because the loop records a stop only after pressing Tab, and it
    // ends on coming back to Edit1 without adding it again.
    QStringList stops { "Edit1" };
    // The limit ends the loop if Tab never gets back to Edit1.
    for (int i = 0; i < 40; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        const QWidget* now = QApplication::focusWidget();
        QVERIFY(now);
        if (now == form.Edit1)
            break;
        stops << now->objectName();
    }
    // Compares only the first 14 stops, the length of the expected list. The two checks below
    // cover the whole round, so they also look at stops that come after Button2.
    QCOMPARE(stops.mid(0, expected.size()), expected);
    QVERIFY2(!stops.contains("ClientScroll"), qPrintable(stops.join(' ')));
    // An empty name would mean that a widget without an object name takes the focus.
    QVERIFY2(!stops.contains(QString()), qPrintable(stops.join(' ')));
}

void TestKeyboardTable::focusedControlsShowTheFocus_data()
{
    QTest::addColumn<QString>("name");
    for (const char* name : { "Edit1", "Edit8", "CheckBox1", "CheckBox2", "RadioButton1",
                              "ColorGrid1", "Button1", "Button2", "StringGrid1" })
        QTest::newRow(name) << QString::fromLatin1(name);
}

// Compares two pictures of the same widget, one without and one with the focus. Everything else
// about it must stay the same between them, so the table's row and current cell are set up before
// the first picture.
void TestKeyboardTable::focusedControlsShowTheFocus()
{
    QFETCH(QString, name);
    Fixture f;
    TForm1& form = *f.form;
    auto* widget = form.findChild<QWidget*>(name);
    QVERIFY(widget != nullptr);
    QVERIFY(widget->focusPolicy() != Qt::NoFocus);
    // The table marks its current cell.
    if (widget == form.StringGrid1) {
        // An empty table has no cell to mark, so one command is executed first.
        form.Button1Click();
        form.StringGrid1->setCurrentIndex(form.StringGrid1->model()->index(0, 1));
    }
    // As after the first Tab: the style marks the focus once the keyboard moves it.
    form.setAttribute(Qt::WA_KeyboardFocusChange);
    focusElsewhere(form, widget);
    // The first picture is of use only once the focus has really gone, hence the wait before it.
    QTRY_VERIFY(!widget->hasFocus());
    const QImage without = shot(widget);
    widget->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(widget->hasFocus());
    QVERIFY2(shot(widget) != without, "looks the same with and without the focus");
}

void TestKeyboardTable::menuHasNoShortcuts()
{
    Fixture f;
    // The search goes through all levels, so the actions of submenus are included.
    const QList<QAction*> actions = f.form->MainMenu1->findChildren<QAction*>();
    // Keeps the loop below from passing just because it found no actions.
    QVERIFY(actions.size() >= 7);
    // Alt letters in the menu titles are mnemonics and do not count as shortcuts here; other tests
    // open menus with Alt+B.
    for (const QAction* action : actions)
        QVERIFY2(action->shortcuts().isEmpty(), qPrintable(action->text()));
}

void TestKeyboardTable::ctrlZInAnEditBelongsToTheEdit()
{
    Fixture f;
    TForm1& form = *f.form;
    form.Button1Click();
    form.Edit3->setFocus(Qt::MouseFocusReason);
    // With everything selected, 7 replaces the 90, and undoing it must bring "90" back.
    form.Edit3->selectAll();
    QTest::keyClicks(form.Edit3, "7");
    QTest::keyClick(form.Edit3, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(form.Edit3->text(), QStringLiteral("90"));
    // The one command executed above is still in the list, so the key undid the typing and nothing
    // else.
    QCOMPARE(form.pumoliste.count(), std::size_t { 1 });
}

// The number picks the case of the switch in the test.
void TestKeyboardTable::firstKeyReplacesTheValueAfterAnInterruption_data()
{
    QTest::addColumn<int>("way");
    QTest::newRow("Alt+B, Escape") << 0;
    QTest::newRow("Alt alone, Escape") << 1;
    QTest::newRow("Tempo chosen by keyboard") << 2;
    QTest::newRow("menu opened by the mouse, closed") << 3;
    QTest::newRow("another window and back, as after a dialog") << 4;
    QTest::newRow("playback ended by a key") << 5;
}

// After each interruption the edit must have its value selected again. The value before it is "5",
// unselected; the key 0 afterwards gives "0" if the value was selected, but "50" if the cursor
// only came back behind it.
void TestKeyboardTable::firstKeyReplacesTheValueAfterAnInterruption()
{
    QFETCH(int, way);
    Fixture f;
    TForm1& form = *f.form;
    QTRY_COMPARE(QApplication::focusWidget(), form.Edit1);
    // Commands for a slow playback of 20 seconds, then a value typed but not executed: the
    // cursor stands behind it, nothing is selected.
    for (int i = 0; i < 40; ++i)
        form.Button1Click();
    // Replaces the value that was selected at the start, which leaves the cursor behind the 5.
    QTest::keyClick(form.Edit1, Qt::Key_5);
    QCOMPARE(form.Edit1->text(), QStringLiteral("5"));
    QVERIFY(!form.Edit1->hasSelectedText());
    // One Escape may close only one level: a menu first, then the menu bar's hold on the focus. So
    // Escape is repeated, at most five times, until no popup is open and Edit1 has the focus. An
    // open popup gets the key first.
    const auto closeMenus = [&form] {
        for (int i = 0; i < 5
             && (QApplication::activePopupWidget() != nullptr
                 || QApplication::focusWidget() != form.Edit1);
             ++i) {
            QWidget* at = QApplication::activePopupWidget() != nullptr
                ? QApplication::activePopupWidget()
                : QApplication::focusWidget();
            QTest::keyClick(at, Qt::Key_Escape);
        }
    };
    switch (way) {
    case 0:
        QTest::keyClick(form.Edit1, Qt::Key_B, Qt::AltModifier);
        QTRY_VERIFY(QApplication::activePopupWidget() != nullptr);
        closeMenus();
        break;
    case 1:
        // Alt by itself moves the focus to the menu bar without opening a menu.
        QTest::keyClick(form.Edit1, Qt::Key_Alt);
        QTRY_COMPARE(QApplication::focusWidget(), form.MainMenu1);
        closeMenus();
        break;
    case 2: {
        QTest::keyClick(form.Edit1, Qt::Key_B, Qt::AltModifier);
        QTRY_VERIFY(QApplication::activePopupWidget() != nullptr);
        // T opens the submenu Tempo1 and S chooses Schnell1 in it. Choosing an action closes the
        // menus, so closeMenus is not called here.
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_T);
        QTRY_COMPARE(QApplication::activePopupWidget(),
                     form.findChild<QMenu*>(QStringLiteral("Tempo1")));
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_S);
        QTRY_VERIFY(form.findChild<QAction*>(QStringLiteral("Schnell1"))->isChecked());
        break;
    }
    case 3:
        // actionGeometry is in the menu bar's own coordinates, which are also those of the click.
        QTest::mouseClick(form.MainMenu1, Qt::LeftButton, {},
                          form.MainMenu1->actionGeometry(form.Datei1->menuAction()).center());
        QTRY_VERIFY(QApplication::activePopupWidget() != nullptr);
        closeMenus();
        break;
    case 4: {
        QWidget other;
        other.show();
        // Each change of window is waited for, so that Edit1 really loses the focus and gets it
        // back.
        QApplication::setActiveWindow(&other);
        QVERIFY(QTest::qWaitForWindowActive(&other));
        other.hide();
        QApplication::setActiveWindow(&form);
        QVERIFY(QTest::qWaitForWindowActive(&form));
        break;
    }
    case 5: {
        // The slow tempo keeps the playback running until the key 7 below comes to end it.
        form.findChild<QAction*>(QStringLiteral("Langsam1"))->trigger();
        QTest::keyClick(form.Edit1, Qt::Key_B, Qt::AltModifier);
        QTRY_VERIFY(QApplication::activePopupWidget() != nullptr);
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_P);
        // Anhalten1 is enabled while the playback runs, so it shows here that it has begun and
        // below that it has ended.
        QTRY_VERIFY(form.findChild<QAction*>(QStringLiteral("Anhalten1"))->isEnabled());
        QTRY_COMPARE(QApplication::focusWidget(), form.Edit1);
        // The key that ends the playback lands nowhere.
        QTest::keyClick(form.Edit1, Qt::Key_7);
        QVERIFY(!form.findChild<QAction*>(QStringLiteral("Anhalten1"))->isEnabled());
        // Still "5": the 7 ended the playback and was not typed into the edit that has the focus.
        QCOMPARE(form.Edit1->text(), QStringLiteral("5"));
        break;
    }
    }
    QTRY_COMPARE(QApplication::focusWidget(), form.Edit1);
    QTest::keyClick(form.Edit1, Qt::Key_0);
    QCOMPARE(form.Edit1->text(), QStringLiteral("0"));
}

void TestKeyboardTable::windowFontIsACondensedSansAtElevenPixels()
{
    Fixture f;
    // The casts give the list one common element type, which the loop needs.
    for (const QWidget* widget :
         { static_cast<QWidget*>(f.form.get()), static_cast<QWidget*>(f.form->StringGrid1),
           static_cast<QWidget*>(f.form->CheckBox1), static_cast<QWidget*>(f.form->Label2) }) {
        // pixelSize is -1 for a font set in points, so this also checks that the size was given in
        // pixels.
        QCOMPARE(widget->font().pixelSize(), 11);
        // QFontInfo tells the font really used. font().family() would repeat the requested name
        // even if Qt had put another font in its place.
        QCOMPARE(QFontInfo(widget->font()).family(), QStringLiteral("Roboto Condensed"));
    }
}

void TestKeyboardTable::cellTextsFitTheirColumns_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("text");
    QTest::newRow("row number 9999") << 0 << "9999";
    QTest::newRow("row number 100 after its blank") << 0 << " 100";
    for (const char* text : { "vw 1000", "vw -1000", "rw -1000", "kvo 1E-5", "nre 359,99",
                              "nre -359,5", "khi -359,99" })
        QTest::newRow(text) << 1 << QString::fromLatin1(text);
    for (const char* text : { "clMaroon", "clFuchsia", "clPurple", "clSilver", "clYellow" })
        QTest::newRow(text) << 2 << QString::fromLatin1(text);
    QTest::newRow("hoch") << 3 << "hoch";
    QTest::newRow("header Befehl") << 1 << "Befehl";
}

void TestKeyboardTable::cellTextsFitTheirColumns()
{
    QFETCH(int, column);
    QFETCH(QString, text);
    Fixture f;
    const QTableView* grid = f.form->StringGrid1;
    // One pixel of the cell is the grid line, one is the padding where the text starts.
    const int room = grid->columnWidth(column) - 1 - 1;
    QVERIFY2(QFontMetrics(grid->font()).horizontalAdvance(text) <= room,
             qPrintable(QStringLiteral("%1 pixels for %2 wide").arg(room).arg(text)));
}

// An empty tip means that none may show, because the text fits its cell.
void TestKeyboardTable::longerTextsShowInATooltip_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<TColor>("colour");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("tip");
    QTest::newRow("15 digits") << 123456789012345.0 << TColor(0) << 1 << "vw 123456789012345";
    QTest::newRow("colour from a file")
        << 1.0 << TColor(0x80000013) << 2 << "clInactiveCaptionText";
    QTest::newRow("short value: no tip") << 50.0 << TColor(0) << 1 << "";
    QTest::newRow("short colour: no tip") << 50.0 << TColor(0x000080) << 2 << "";
}

void TestKeyboardTable::longerTextsShowInATooltip()
{
    QFETCH(double, value);
    QFETCH(TColor, colour);
    QFETCH(int, column);
    QFETCH(QString, tip);
    Fixture f;
    TForm1& form = *f.form;
    // Puts the command straight into the list, past the edits, so any value and colour can be
    // tried. The table learns of it only through TabAusgabe, which therefore has to come before
    // the cell's rectangle is asked for.
    form.pumoliste.anfuegen(tbefehl { 1, value, colour, true });
    form.TabAusgabe(form.StringGrid1);
    QToolTip::hideText();
    // Hiding a tooltip can take a moment, and one left over would spoil the check for "no tip".
    QTRY_VERIFY(!QToolTip::isVisible());
    const QRect rect = form.StringGrid1->visualRect(form.StringGrid1->model()->index(0, column));
    QWidget* viewport = form.StringGrid1->viewport();
    // Sent by hand instead of resting the mouse on the cell. The event carries the same point
    // twice: in the viewport's coordinates, to find the cell, and in the screen's, to place the
    // tip.
    QHelpEvent help(QEvent::ToolTip, rect.center(), viewport->mapToGlobal(rect.center()));
    QApplication::sendEvent(viewport, &help);
    if (tip.isEmpty()) {
        QVERIFY(!QToolTip::isVisible());
    } else {
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), tip);
    }
    QToolTip::hideText();
}

void TestKeyboardTable::captionsFitWithTheWindowFont()
{
    Fixture f;
    TForm1& form = *f.form;
    const QStyle* style = form.style();
    for (const QCheckBox* box : { form.CheckBox1, form.CheckBox2 }) {
        QCOMPARE(box->font(), form.font());
        // The caption starts behind the indicator and its spacing, so both are added to the text's
        // width before it is compared with the box.
        const int indicator = style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, box)
            + style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, box);
        QVERIFY2(indicator + QFontMetrics(box->font()).horizontalAdvance(box->text())
                     <= box->width(),
                 qPrintable(box->text()));
    }
    for (const QLabel* label : { form.Label1, form.Label2 }) {
        QCOMPARE(label->font(), form.font());
        QVERIFY2(QFontMetrics(label->font()).horizontalAdvance(label->text()) <= label->width(),
                 qPrintable(label->text()));
    }
    // A radio button's caption must stay visible left of its edit.
    for (int n = 1; n <= 8; ++n) {
        const auto* radio = form.findChild<QRadioButton*>(QStringLiteral("RadioButton%1").arg(n));
        const auto* edit = form.findChild<QLineEdit*>(QStringLiteral("Edit%1").arg(n));
        const int indicator = style->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, radio)
            + style->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, nullptr, radio);
        // Both x values must count from the same parent for this to hold. With the button at 8, 19
        // pixels of indicator and spacing and a caption of 20, the edit may start at 47 at the
        // earliest.
        QVERIFY(radio->x() + indicator
                    + QFontMetrics(radio->font()).horizontalAdvance(radio->text())
                <= edit->x());
    }
}

void TestKeyboardTable::fixedColumnAndRowHeights()
{
    Fixture f;
    TForm1& form = *f.form;
    for (int i = 0; i < 3; ++i)
        form.Button1Click();
    QTableView* grid = form.StringGrid1;
    QCOMPARE(grid->horizontalHeader()->height(), 18);
    for (int row = 0; row < 3; ++row)
        QCOMPARE(grid->rowHeight(row), 18);

    // Clicking a row number selects nothing; clicking a command selects it.
    const QAbstractItemModel* model = grid->model();
    // The number is clicked before the command, while nothing is selected yet; in the other order
    // the command's selection could hide the result.
    const QRect number = grid->visualRect(model->index(1, 0));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, number.center());
    QVERIFY(!grid->selectionModel()->hasSelection());
    const QRect command = grid->visualRect(model->index(1, 1));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, command.center());
    QVERIFY(grid->selectionModel()->isSelected(model->index(1, 1)));

    // The number column is grey like the header, the other cells have the table's base colour.
    const QImage view = grid->viewport()->grab().toImage();
    // Taken from row 2, as the click has selected a cell in row 1 and its highlight would change
    // the colour there.
    const QRect empty = grid->visualRect(model->index(2, 3));
    // A pixel just inside the corner avoids both the digits and the grid line. The other check
    // stays 2 pixels off the right edge for the same reason.
    QCOMPARE(QColor(view.pixel(number.left() + 1, number.top() + 1)),
             grid->palette().color(QPalette::Button));
    QCOMPARE(QColor(view.pixel(empty.right() - 2, empty.top() + 1)),
             grid->palette().color(QPalette::Base));
}

void TestKeyboardTable::tableFollowsTheNewestRow()
{
    Fixture f;
    TForm1& form = *f.form;
    QTableView* grid = form.StringGrid1;
    // The whole cell must lie inside the viewport; a row cut off at the lower edge does not count.
    // The row count is read at each call, so the last row is always the current one.
    const auto newestShown = [grid] {
        const QAbstractItemModel* model = grid->model();
        const QRect newest = grid->visualRect(model->index(model->rowCount() - 1, 1));
        return grid->viewport()->rect().contains(newest);
    };
    // Checked after each command, so the message names the first one the table failed to follow.
    // At 18 pixels a row, 60 rows need 1080 pixels.
    for (int i = 0; i < 60; ++i) {
        form.Button1Click();
        QVERIFY2(newestShown(), qPrintable(QStringLiteral("after command %1").arg(i + 1)));
    }
    // Scrolls away from the end first; otherwise the last row might be in view without
    // Button2Click having done anything for it.
    grid->scrollToTop();
    form.Button2Click();
    QVERIFY(newestShown());
}

// Supplies main with a QApplication. The class is declared in a .cpp file, so its moc output has
// to be included here, after the class.
QTEST_MAIN(TestKeyboardTable)
#include "test_keyboard_table.moc"
