// "Wiederholen": the dialog by keyboard, its limits and wrong inputs, and the window appending
// the newest commands again, against drawings typed command by command.

#include "commands/RecordBudget.h"
#include "ui/RepeatDialog.h"
#include "ui/TColorGrid.h"
#include "ui/Vezodoziri3_U.h"

#include "FakeDialogs.h"
#include "WindowFixture.h"
#include "WindowTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

// 2^40 commands, far above the 20 or fewer that a test with this budget asks for, so the limit of
// the budget can't be what decides there.
constexpr std::uint64_t kPlenty = std::uint64_t { 1 } << 40;

// Sends the key to whatever holds the focus instead of to a named widget, so a test that goes on
// with press and type also proves that the focus moved as it should. A failing QVERIFY leaves only
// this helper, not the test that called it.
void press(int key)
{
    QWidget* focus = QApplication::focusWidget();
    QVERIFY(focus != nullptr);
    QTest::keyClick(focus, static_cast<Qt::Key>(key));
}

// Like press, goes to the focused widget. Selected text there is replaced, otherwise the
// characters are added at the cursor.
void type(const QString& text)
{
    QWidget* focus = QApplication::focusWidget();
    QVERIFY(focus != nullptr);
    QTest::keyClicks(focus, text);
}

// Has to come before press and type: QApplication::focusWidget() is null as long as no window of
// the application is active, and activation may arrive only after a few turns of the event loop.
void activate(QWidget* window)
{
    window->show();
    QApplication::setActiveWindow(window);
    QVERIFY(QTest::qWaitForWindowActive(window));
}

// Copies the picture so that it can be compared after the window has drawn something else. Without
// an image the result is empty, so two missing pictures count as equal.
std::vector<std::uint32_t> pixels(const tpumo& picture)
{
    const std::uint32_t* bits = picture.Bits();
    // Counts in 32-bit words over whole scan lines: the bytes of a line divided by 4, times the
    // height.
    const std::size_t n = static_cast<std::size_t>(picture.Height()) * (picture.BytesPerLine() / 4);
    return bits == nullptr ? std::vector<std::uint32_t> {}
                           : std::vector<std::uint32_t>(bits, bits + n);
}

// A snapshot in list order, which stays as it is when the form's list grows or shrinks later.
std::vector<tbefehl> listOf(const TForm1& form)
{
    std::vector<tbefehl> records;
    for (std::size_t i = 0; i < form.pumoliste.count(); ++i)
        records.push_back(form.pumoliste.record(i));
    return records;
}

// Equal means the same records in the same order.
bool sameRecords(const std::vector<tbefehl>& a, const std::vector<tbefehl>& b)
{
    // The lengths go first, because the loop below indexes b with the positions of a.
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!sameRecord(a[i], b[i]))
            return false;
    return true;
}

// Types a command into its field and presses Enter, as the pupil does.
void typeCommand(TForm1& form, int code, const QString& value)
{
    // The command's code picks the field by its object name: code 3 goes to "Edit3". The pointer
    // is used unchecked, so the code must be one that has a field.
    auto* edit = form.findChild<QLineEdit*>(QStringLiteral("Edit%1").arg(code));
    edit->setFocus(Qt::OtherFocusReason);
    // Whatever the field still holds is selected, so that the new value replaces it instead of
    // being added to it.
    edit->selectAll();
    QTest::keyClicks(edit, value);
    QTest::keyClick(edit, Qt::Key_Return);
}

// The dialog the item opens; one closed before is deleted only later, and never the one shown.
RepeatDialog* openDialog(TForm1& form)
{
    // Returns while the dialog is open, which is what lets the tests go on to type into it. On a
    // disabled item trigger() does nothing, and the function ends with null.
    form.Wiederholen1->trigger();
    // Looks through all the dialogs, since findChild could hand back one that is closed and still
    // waiting for its deletion.
    for (RepeatDialog* dialog : form.findChildren<RepeatDialog*>()) {
        if (dialog->isVisible()) {
            activate(dialog);
            return dialog;
        }
    }
    return nullptr;
}

// The 24-byte file image of a record, from the file format's description.
QByteArray images(const std::vector<tbefehl>& records)
{
    QByteArray all;
    for (const tbefehl& r : records) {
        // Starting from 24 zero bytes leaves 1 to 7 and 21 to 23 at zero, as the comparison with
        // the kept file expects them.
        QByteArray b(24, '\0');
        b[0] = static_cast<char>(r.befehl);
        // The value's bits are written lowest byte first by shifting, whatever the byte order of
        // the machine. 100.0 is 0x4059000000000000, so bytes 8 to 15 become 00 00 00 00 00 00 59
        // 40.
        const auto bits = std::bit_cast<std::uint64_t>(r.wert);
        for (int i = 0; i < 8; ++i)
            b[8 + i] = static_cast<char>(bits >> (8 * i));
        for (int i = 0; i < 4; ++i)
            b[16 + i] = static_cast<char>(r.farbe >> (8 * i));
        b[20] = r.stift ? 1 : 0;
        all += b;
    }
    return all;
}

} // namespace

// The first tests drive a RepeatDialog alone, with its limits given to the constructor; those from
// squareEqualsTheTypedSquare on drive it through a whole window. Each test builds its own dialog
// or window, so none depends on what another left behind. A slot ending in _data feeds the test of
// the same name, which runs once per row.
class TestRepeat : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void dialogStartsWithItsCountsAndSaysWhatItAdds();
    void dialogIsWorkedByKeyboard();
    void arrowKeysStepWithinTheLimits();
    void wrongInputIsToldAndChangesNothing_data();
    void wrongInputIsToldAndChangesNothing();

    void squareEqualsTheTypedSquare();
    void flowerEqualsTheTypedFlower();
    void cancelChangesNothing();
    void undoTakesBackOneCommandAtATime();
    void itemIsGreyedForAnEmptyList();
    void startCountIsWhatWasTypedSinceTheLastRepetition();
    void keptWorkFollowsTheRepetition();
    void tooManyForTheBudgetIsToldInTheWindow();
};

// Qt Test calls this once before the first test. From here on message boxes and file dialogs are
// Qt's own widgets instead of the platform's.
void TestRepeat::initTestCase()
{
    QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
}

// The dialog gets the length of the list, 8, the count to start with, 2, and the budget. The line
// below the fields must follow each change of a text, also one made by setText, and shows the
// product: 2 commands 3 times are 6.
void TestRepeat::dialogStartsWithItsCountsAndSaysWhatItAdds()
{
    FakeDialogs dialogs;
    RepeatDialog dialog(dialogs, 8, 2, kPlenty);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Wiederholen"));
    QCOMPARE(dialog.anzahlEdit()->text(), QStringLiteral("2"));
    QCOMPARE(dialog.malEdit()->text(), QStringLiteral("1"));
    QCOMPARE(dialog.resultLabel()->text(), QStringLiteral("fügt 2 Befehle an"));
    dialog.malEdit()->setText(QStringLiteral("3"));
    QCOMPARE(dialog.resultLabel()->text(), QStringLiteral("fügt 6 Befehle an"));
    dialog.anzahlEdit()->setText(QStringLiteral("1"));
    dialog.malEdit()->setText(QStringLiteral("1"));
    // One command has its own wording, "Befehl" instead of "Befehle".
    QCOMPARE(dialog.resultLabel()->text(), QStringLiteral("fügt 1 Befehl an"));
    // A wrong count says what is wrong in the same line.
    dialog.anzahlEdit()->setText(QStringLiteral("9"));
    QCOMPARE(dialog.resultLabel()->text(),
             QStringLiteral("Die Anzahl der Befehle muss zwischen 1 und 8 liegen!"));
    // A start beyond the list shows the whole list.
    RepeatDialog longer(dialogs, 3, 7, kPlenty);
    // The start of 7 is cut to the 3 commands there are, so the dialog never opens with a count it
    // would refuse itself.
    QCOMPARE(longer.anzahlEdit()->text(), QStringLiteral("3"));
    // The wrong count of 9 above was told in the line alone; a message box belongs to the attempt
    // to accept.
    QVERIFY(dialogs.messages.empty());
}

// Three ways out of the dialog, each in a block with a fresh one: Enter accepts, Space on
// "Abbrechen" and Escape reject. After the last two repetition() must be empty, which is how a
// caller tells them from an accepted dialog.
void TestRepeat::dialogIsWorkedByKeyboard()
{
    {
        FakeDialogs dialogs;
        RepeatDialog dialog(dialogs, 8, 2, kPlenty);
        QSignalSpy accepted(&dialog, &QDialog::accepted);
        activate(&dialog);
        // The first field has the focus with its text selected: typing replaces it.
        QCOMPARE(QApplication::focusWidget(), dialog.anzahlEdit());
        type(QStringLiteral("4"));
        press(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), dialog.malEdit());
        // Replaces the "1" there, so Tab must select the text of the field it enters: otherwise
        // the count would have two digits and the product would not be 4 * 5 = 20.
        type(QStringLiteral("5"));
        QCOMPARE(dialog.resultLabel()->text(), QStringLiteral("fügt 20 Befehle an"));
        press(Qt::Key_Return);
        QCOMPARE(accepted.count(), 1);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(dialog.repetition());
        QCOMPARE(dialog.repetition()->anzahl, std::size_t { 4 });
        QCOMPARE(dialog.repetition()->mal, std::size_t { 5 });
    }
    {
        FakeDialogs dialogs;
        RepeatDialog dialog(dialogs, 8, 2, kPlenty);
        activate(&dialog);
        // Two steps from the first field lead past the second one to OK; a third leads to
        // "Abbrechen".
        press(Qt::Key_Tab);
        press(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("ButtonOK"));
        press(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("ButtonAbbrechen"));
        // Space presses the focused "Abbrechen".
        press(Qt::Key_Space);
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QVERIFY(!dialog.repetition());
    }
    {
        FakeDialogs dialogs;
        RepeatDialog dialog(dialogs, 8, 2, kPlenty);
        activate(&dialog);
        // A valid count on purpose: Escape has to drop it all the same, and without a message.
        type(QStringLiteral("3"));
        press(Qt::Key_Escape);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QVERIFY(!dialog.repetition());
        QVERIFY(dialogs.messages.empty());
    }
}

// The list has 3 commands, so the count runs from 1 to 3. From 2, Up gives 3 and then stays; three
// times Down gives 2, 1 and 1 again.
void TestRepeat::arrowKeysStepWithinTheLimits()
{
    FakeDialogs dialogs;
    RepeatDialog dialog(dialogs, 3, 2, kPlenty);
    activate(&dialog);
    press(Qt::Key_Up);
    QCOMPARE(dialog.anzahlEdit()->text(), QStringLiteral("3"));
    press(Qt::Key_Up);
    QCOMPARE(dialog.anzahlEdit()->text(), QStringLiteral("3"));
    press(Qt::Key_Down);
    press(Qt::Key_Down);
    press(Qt::Key_Down);
    QCOMPARE(dialog.anzahlEdit()->text(), QStringLiteral("1"));
    press(Qt::Key_Tab);
    // The repetitions also stop at 1 below. Two steps up give 3, and with the count left at 1 the
    // line says 1 * 3 = 3.
    press(Qt::Key_Down);
    QCOMPARE(dialog.malEdit()->text(), QStringLiteral("1"));
    press(Qt::Key_Up);
    press(Qt::Key_Up);
    QCOMPARE(dialog.malEdit()->text(), QStringLiteral("3"));
    QCOMPARE(dialog.resultLabel()->text(), QStringLiteral("fügt 3 Befehle an"));
    // A text that is no count starts again from 1.
    dialog.malEdit()->setText(QStringLiteral("x"));
    press(Qt::Key_Up);
    QCOMPARE(dialog.malEdit()->text(), QStringLiteral("1"));
}

// Each row names both inputs, the message expected and the field that must have the focus
// afterwards. The limits come from the dialog in the test below: a list of 4 commands and a budget
// of 100.
void TestRepeat::wrongInputIsToldAndChangesNothing_data()
{
    QTest::addColumn<QString>("anzahl");
    QTest::addColumn<QString>("mal");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("wrongField");
    QTest::newRow("count no number") << "zwei"
                                     << "3"
                                     << "Die Anzahl der Befehle muss eine ganze Zahl sein!"
                                     << "EditAnzahl";
    QTest::newRow("count a fraction") << "1,5"
                                      << "3"
                                      << "Die Anzahl der Befehle muss eine ganze Zahl sein!"
                                      << "EditAnzahl";
    QTest::newRow("count empty") << ""
                                 << "3"
                                 << "Die Anzahl der Befehle muss eine ganze Zahl sein!"
                                 << "EditAnzahl";
    QTest::newRow("count zero") << "0"
                                << "3"
                                << "Die Anzahl der Befehle muss zwischen 1 und 4 liegen!"
                                << "EditAnzahl";
    QTest::newRow("count beyond the list") << "5"
                                           << "3"
                                           << "Die Anzahl der Befehle muss zwischen 1 und 4 liegen!"
                                           << "EditAnzahl";
    QTest::newRow("times no number") << "2"
                                     << "oft"
                                     << "Die Anzahl der Wiederholungen muss eine ganze Zahl sein!"
                                     << "EditMal";
    QTest::newRow("times zero") << "2"
                                << "0"
                                << "Die Anzahl der Wiederholungen muss mindestens 1 sein!"
                                << "EditMal";
    // 2 * 51 = 102 is just over the budget of 100. The message names the most commands that may be
    // added, not the most repetitions.
    QTest::newRow("beyond the budget") << "2"
                                       << "51"
                                       << "Zu viele Befehle: höchstens 100"
                                       << "EditMal";
}

// Enters a wrong pair, checks that it is told once and that the dialog stays usable, then corrects
// it in the same dialog.
void TestRepeat::wrongInputIsToldAndChangesNothing()
{
    QFETCH(QString, anzahl);
    QFETCH(QString, mal);
    QFETCH(QString, message);
    QFETCH(QString, wrongField);
    FakeDialogs dialogs;
    RepeatDialog dialog(dialogs, 4, 2, 100);
    activate(&dialog);
    dialog.anzahlEdit()->setText(anzahl);
    dialog.malEdit()->setText(mal);
    // setText does not move the focus, so Enter is pressed in the first field. For the rows whose
    // fault is in "EditMal" the dialog must therefore move the focus itself.
    press(Qt::Key_Return);
    QCOMPARE(dialogs.messages.size(), std::size_t { 1 });
    QCOMPARE(dialogs.messages[0].caption, QStringLiteral("Fehler"));
    QCOMPARE(dialogs.messages[0].text, message);
    QCOMPARE(dialogs.messages[0].icon, QMessageBox::Critical);
    // Still open, back in the wrong field, with nothing accepted.
    QVERIFY(dialog.isVisible());
    QVERIFY(!dialog.repetition());
    QCOMPARE(QApplication::focusWidget()->objectName(), wrongField);
    // Put right, it is taken.
    dialog.anzahlEdit()->setText(QStringLiteral("2"));
    // 2 * 50 = 100 uses up the budget exactly, which is still allowed.
    dialog.malEdit()->setText(QStringLiteral("50"));
    press(Qt::Key_Return);
    QVERIFY(dialog.repetition());
    QCOMPARE(dialog.repetition()->mal, std::size_t { 50 });
}

// Repeats the last two commands 3 times, which makes 2 + 2 * 3 = 8, and checks the list, the
// picture and the table against the same square typed by hand.
void TestRepeat::squareEqualsTheTypedSquare()
{
    WindowFixture f(',', true);
    TForm1& form = *f.form;
    typeCommand(form, 1, QStringLiteral("100"));
    typeCommand(form, 3, QStringLiteral("90"));
    // Under "Bearbeiten", right after the items of "Alles löschen".
    const QList<QAction*> items = form.Bearbeiten1->actions();
    const qsizetype at = items.indexOf(form.Allesloeschen1);
    // indexOf gives -1 for an item that is not in the menu, so this has to hold before the next
    // line indexes with at + 1.
    QVERIFY(at >= 0 && at + 1 < items.size());
    QCOMPARE(items[at + 1], form.Wiederholen1);
    QCOMPARE(form.Wiederholen1->text(), QStringLiteral("&Wiederholen …"));
    QVERIFY(form.Wiederholen1->isEnabled());

    // Created after the two commands are typed, so that it counts only the drawings the repetition
    // causes.
    QSignalSpy drawn(&form, &TForm1::pictureDrawn);
    RepeatDialog* dialog = openDialog(form);
    QVERIFY(dialog != nullptr);
    QCOMPARE(dialog->anzahlEdit()->text(), QStringLiteral("2"));
    press(Qt::Key_Tab);
    type(QStringLiteral("3"));
    press(Qt::Key_Return);
    // The closed dialog is deleted from the event loop, so the test waits for it instead of
    // looking once.
    QTRY_VERIFY(form.findChild<RepeatDialog*>() == nullptr);
    QCOMPARE(form.pumoliste.count(), std::size_t { 8 });
    // One redraw for the whole repetition.
    QCOMPARE(drawn.count(), 1);
    QVERIFY(f.dialogs->messages.empty());

    // The oracle: the same eight commands typed one by one into a window of their own.
    WindowFixture typed(',', true);
    for (int side = 0; side < 4; ++side) {
        typeCommand(*typed.form, 1, QStringLiteral("100"));
        typeCommand(*typed.form, 3, QStringLiteral("90"));
    }
    QVERIFY(sameRecords(listOf(form), listOf(*typed.form)));
    QVERIFY(pixels(form.pumoliste) == pixels(typed.form->pumoliste));
    // And by hand: from the centre 100 to the right, then down the screen, left and up.
    const TCanvas& canvas = form.pumoliste.Canvas();
    // The corners are (189, 218), (289, 218), (289, 318) and (189, 318). The four black points are
    // the middles of the sides, and the white one, the middle of the square, shows that it isn't
    // filled.
    QCOMPARE(canvas.Pixel(239, 218), clBlack);
    QCOMPARE(canvas.Pixel(289, 268), clBlack);
    QCOMPARE(canvas.Pixel(239, 318), clBlack);
    QCOMPARE(canvas.Pixel(189, 268), clBlack);
    QCOMPARE(canvas.Pixel(239, 268), clWhite);

    // The table shows the newest row.
    const QAbstractItemModel* model = form.StringGrid1->model();
    QCOMPARE(model->rowCount(), 8);
    // Row 7 is the eighth command, the last copy of the turn by 90.
    QCOMPARE(model->data(model->index(7, 1)).toString(), QStringLiteral("re 90"));
    QScrollBar* bar = form.StringGrid1->verticalScrollBar();
    QCOMPARE(bar->value(), bar->maximum());
}

// Colour and pen belong to each record, so the copies must keep those of their originals and not
// take the window's current ones. This pattern changes both in its course.
void TestRepeat::flowerEqualsTheTypedFlower()
{
    // A petal of two arcs in two colours, the pen lifted on the way back; 36 petals in all.
    WindowFixture f(',', true);
    TForm1& form = *f.form;
    WindowFixture typed(',', true);
    // Adds 8 commands: 4 in the loop, 2 in the second colour, 1 with the pen up and 1 more with it
    // down again. It sets the first colour and ends with the pen down, so it can be called again
    // and again with the same result.
    const auto petal = [](TForm1& window) {
        window.ColorGrid1->setForegroundIndex(4);
        for (int i = 0; i < 2; ++i) {
            typeCommand(window, 1, QStringLiteral("40"));
            typeCommand(window, 3, QStringLiteral("60"));
        }
        window.ColorGrid1->setForegroundIndex(9);
        typeCommand(window, 1, QStringLiteral("40"));
        typeCommand(window, 3, QStringLiteral("120"));
        window.CheckBox1->setChecked(false);
        typeCommand(window, 2, QStringLiteral("0,5"));
        window.CheckBox1->setChecked(true);
        typeCommand(window, 3, QStringLiteral("10"));
    };
    petal(form);
    RepeatDialog* dialog = openDialog(form);
    QVERIFY(dialog != nullptr);
    // Nothing has been repeated yet, so the dialog proposes all 8 commands typed so far.
    QCOMPARE(dialog->anzahlEdit()->text(), QStringLiteral("8"));
    press(Qt::Key_Tab);
    // The first petal is already there: 35 more give 36, and 8 * 35 = 280 new commands make 288 in
    // all.
    type(QStringLiteral("35"));
    QCOMPARE(dialog->resultLabel()->text(), QStringLiteral("fügt 280 Befehle an"));
    press(Qt::Key_Return);
    QTRY_VERIFY(form.findChild<RepeatDialog*>() == nullptr);
    for (int i = 0; i < 36; ++i)
        petal(*typed.form);
    QCOMPARE(form.pumoliste.count(), std::size_t { 288 });
    QVERIFY(sameRecords(listOf(form), listOf(*typed.form)));
    QVERIFY(pixels(form.pumoliste) == pixels(typed.form->pumoliste));
}

// Takes the list and the picture before the dialog opens and compares them after Escape. A valid
// count is typed in between, and not even a redraw may follow.
void TestRepeat::cancelChangesNothing()
{
    WindowFixture f(',', true);
    TForm1& form = *f.form;
    typeCommand(form, 1, QStringLiteral("100"));
    typeCommand(form, 3, QStringLiteral("90"));
    const std::vector<tbefehl> before = listOf(form);
    const auto picture = pixels(form.pumoliste);
    QSignalSpy drawn(&form, &TForm1::pictureDrawn);
    QVERIFY(openDialog(form) != nullptr);
    type(QStringLiteral("1"));
    press(Qt::Key_Escape);
    QTRY_VERIFY(form.findChild<RepeatDialog*>() == nullptr);
    QVERIFY(sameRecords(listOf(form), before));
    QVERIFY(pixels(form.pumoliste) == picture);
    QCOMPARE(drawn.count(), 0);
    QVERIFY(f.dialogs->messages.empty());
}

// After a repetition that added 6 commands, undo still takes them one at a time, from 8 down to
// none, with no step for the repetition as a whole.
void TestRepeat::undoTakesBackOneCommandAtATime()
{
    WindowFixture f(',', true);
    TForm1& form = *f.form;
    typeCommand(form, 1, QStringLiteral("100"));
    typeCommand(form, 3, QStringLiteral("90"));
    QVERIFY(openDialog(form) != nullptr);
    press(Qt::Key_Tab);
    type(QStringLiteral("3"));
    press(Qt::Key_Return);
    QTRY_COMPARE(form.pumoliste.count(), std::size_t { 8 });
    // Each undo leaves the picture of the commands typed so far.
    WindowFixture typed(',', false);
    // pictures[k] is the picture after k commands, beginning with the empty one. The loop adds
    // those for 1 to 7, even i moving and odd i turning, as in the repeated pair.
    std::vector<std::vector<std::uint32_t>> pictures { pixels(typed.form->pumoliste) };
    for (int i = 0; i < 7; ++i) {
        typeCommand(*typed.form, i % 2 == 0 ? 1 : 3,
                    i % 2 == 0 ? QStringLiteral("100") : QStringLiteral("90"));
        pictures.push_back(pixels(typed.form->pumoliste));
    }
    // The loop ends by the break at 0, because left is unsigned and a condition such as left >= 0
    // would never fail.
    for (std::size_t left = 7;; --left) {
        form.Button2->click();
        QCOMPARE(form.pumoliste.count(), left);
        // The table keeps one row even when the list is empty.
        QCOMPARE(form.StringGrid1->model()->rowCount(), std::max(1, int(left)));
        QVERIFY(pixels(form.pumoliste) == pictures[left]);
        if (left == 0)
            break;
    }
}

// The list is emptied in both ways, by undo and by "Alles löschen", and the item has to follow
// each time.
void TestRepeat::itemIsGreyedForAnEmptyList()
{
    WindowFixture f(',', true);
    TForm1& form = *f.form;
    QVERIFY(!form.Wiederholen1->isEnabled());
    typeCommand(form, 1, QStringLiteral("10"));
    QVERIFY(form.Wiederholen1->isEnabled());
    form.Button2->click();
    QVERIFY(!form.Wiederholen1->isEnabled());
    typeCommand(form, 1, QStringLiteral("10"));
    form.Allesloeschen1->trigger();
    QVERIFY(!form.Wiederholen1->isEnabled());
    // Even when called on an empty list, it opens nothing and changes nothing.
    form.Wiederholen1Click();
    QVERIFY(form.findChild<RepeatDialog*>() == nullptr);
    QCOMPARE(form.pumoliste.count(), std::size_t { 0 });
}

// Follows the count the dialog proposes through typing, repeating and undoing, with the length of
// the list going 3, 5, 7, 8, 2 and 3.
void TestRepeat::startCountIsWhatWasTypedSinceTheLastRepetition()
{
    WindowFixture f(',', true);
    TForm1& form = *f.form;
    // Opens the dialog, reads its count and leaves with Escape, so that asking does not itself
    // count as a repetition. A dialog that fails to open shows up as "no dialog" in the
    // comparison.
    const auto startCount = [&form] {
        RepeatDialog* dialog = openDialog(form);
        if (dialog == nullptr)
            return QStringLiteral("no dialog");
        const QString text = dialog->anzahlEdit()->text();
        press(Qt::Key_Escape);
        return text;
    };
    for (int i = 0; i < 3; ++i)
        typeCommand(form, 1, QStringLiteral("10"));
    QCOMPARE(startCount(), QStringLiteral("3"));
    QVERIFY(openDialog(form) != nullptr);
    type(QStringLiteral("2"));
    press(Qt::Key_Return);
    // The last 2 commands once more, the repetitions being left at 1: 3 + 2 = 5.
    QTRY_COMPARE(form.pumoliste.count(), std::size_t { 5 });
    // Nothing typed since: the same pattern again.
    QCOMPARE(startCount(), QStringLiteral("2"));
    typeCommand(form, 3, QStringLiteral("45"));
    typeCommand(form, 1, QStringLiteral("20"));
    QCOMPARE(startCount(), QStringLiteral("2"));
    // Two typed commands would look the same as the old pattern of 2; the third tells them apart.
    typeCommand(form, 1, QStringLiteral("20"));
    QCOMPARE(startCount(), QStringLiteral("3"));
    // Taken back below the repetition and typed anew: only the new ones count.
    for (int i = 0; i < 6; ++i)
        form.Button2->click();
    QCOMPARE(form.pumoliste.count(), std::size_t { 2 });
    // The list now has 3 commands, but the 2 left from before the repetition do not count, so 1 is
    // proposed.
    typeCommand(form, 4, QStringLiteral("30"));
    QCOMPARE(startCount(), QStringLiteral("1"));
}

// The window keeps its list in a file while it runs. Here that file must hold the repeated
// commands too, and nothing but the records.
void TestRepeat::keptWorkFollowsTheRepetition()
{
    QTemporaryDir state;
    QVERIFY(state.isValid());
    const QByteArray previous = qgetenv("XDG_STATE_HOME");
    // Set before the window is created, so that its file lands in the temporary folder and not
    // among the user's own.
    qputenv("XDG_STATE_HOME", state.path().toLocal8Bit());
    {
        WindowFixture f(',', true);
        TForm1& form = *f.form;
        typeCommand(form, 1, QStringLiteral("100"));
        typeCommand(form, 3, QStringLiteral("90"));
        QVERIFY(openDialog(form) != nullptr);
        press(Qt::Key_Tab);
        type(QStringLiteral("3"));
        press(Qt::Key_Return);
        QTRY_COMPARE(form.pumoliste.count(), std::size_t { 8 });
        const QDir folder(state.path() + QStringLiteral("/zozazurozi"));
        const QStringList files = folder.entryList({ QStringLiteral("*.pmo") }, QDir::Files);
        QCOMPARE(files.size(), 1);
        QFile mirror(folder.filePath(files.front()));
        QVERIFY(mirror.open(QIODevice::ReadOnly));
        // Read while the window is still open, so the file has to be up to date without closing
        // it: 8 records of 24 bytes, 192 in all.
        QCOMPARE(mirror.readAll(), images(listOf(form)));
    }
    qputenv("XDG_STATE_HOME", previous);
}

// A repetition beyond the room left is told in the line and on Enter in a message, and leaves the
// list alone.
void TestRepeat::tooManyForTheBudgetIsToldInTheWindow()
{
    WindowFixture f(',', true);
    TForm1& form = *f.form;
    typeCommand(form, 1, QStringLiteral("10"));
    typeCommand(form, 3, QStringLiteral("10"));
    // A list takes at most 256 MiB of 24-byte commands, 11184810, so that it can be saved and
    // opened again; two are there. Less only where the memory cannot hold even that.
    const std::uint64_t room = std::min<std::uint64_t>(11184810 - 2, recordsMemoryHolds());
    const QString expected = QStringLiteral("Zu viele Befehle: höchstens %1").arg(room);
    // One pair more than the budget, and more than 64 bits can count.
    for (const QString times :
         { QString::number(room / 2 + 1), QStringLiteral("10000000000000000000") }) {
        // Each round expects exactly one message, so the one from the round before has to go.
        f.dialogs->messages.clear();
        QVERIFY(openDialog(form) != nullptr);
        press(Qt::Key_Tab);
        type(times);
        QCOMPARE(form.findChild<RepeatDialog*>()->resultLabel()->text(), expected);
        press(Qt::Key_Return);
        QCOMPARE(f.dialogs->messages.size(), std::size_t { 1 });
        QCOMPARE(f.dialogs->messages[0].text, expected);
        QCOMPARE(form.pumoliste.count(), std::size_t { 2 });
        press(Qt::Key_Escape);
        // The next round looks its dialog up with findChild, which must not find this one any
        // more.
        QTRY_VERIFY(form.findChild<RepeatDialog*>() == nullptr);
        QCOMPARE(form.pumoliste.count(), std::size_t { 2 });
    }
}

// The class with Q_OBJECT is defined in a .cpp file, so the code moc generates for it has to be
// included at the end of that same file.
QTEST_MAIN(TestRepeat)
#include "test_repeat.moc"
