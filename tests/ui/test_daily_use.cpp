// Faults of daily use: a click into another command's field keeps its text, pasting chooses the
// command as typing does; the newest row stays in view after a resize, long row numbers show
// whole.

#include "ui/Vezodoziri3_U.h"

#include "FakeDialogs.h"
#include "WindowFixture.h"
#include "WindowTestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QTableView>
#include <QTest>

#include <memory>

namespace {

// The comma is fixed because the tests type and expect texts such as "90,5" whatever the locale;
// the window is made active because keys are sent to it.
struct Fixture : WindowFixture
{
    Fixture()
        : WindowFixture(',', true)
    {
    }
};

// Edits and radio buttons share the command's number n, so a field and its command can be checked
// with one value. The lookup goes by object name and gives null for a number without a widget.
QLineEdit* edit(const TForm1& form, int n)
{
    return form.findChild<QLineEdit*>(QStringLiteral("Edit%1").arg(n));
}

QRadioButton* radio(const TForm1& form, int n)
{
    return form.findChild<QRadioButton*>(QStringLiteral("RadioButton%1").arg(n));
}

// Puts the text cursor where a click at the edit's left or right end puts it.
void clickInto(QLineEdit* field, bool atEnd)
{
    // Three pixels inside the border, so that the click still hits the field while the cursor
    // lands before the first or behind the last character.
    const QPoint at(atEnd ? field->width() - 3 : 3, field->height() / 2);
    QTest::mouseClick(field, Qt::LeftButton, {}, at);
}

// Gives the number of the chosen command, 1 to 8, or 0 if none is checked.
int checkedRadio(const TForm1& form)
{
    for (int n = 1; n <= 8; ++n)
        if (radio(form, n)->isChecked())
            return n;
    return 0;
}

} // namespace

// Qt Test calls initTestCase once before the tests and feeds each test from the slot of the same
// name ending in _data, one run and one fresh window per row.
class TestDailyUse : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void typingIntoAnotherFieldEditsItsText_data();
    void typingIntoAnotherFieldEditsItsText();
    void radioClickStillSelectsTheWholeText();
    void pastingChoosesTheCommand_data();
    void pastingChoosesTheCommand();
    void pastedValueIsExecutedByEnter();
    void newestRowStaysInViewAfterAResize_data();
    void newestRowStaysInViewAfterAResize();
    void rowNumbersFromHundredThousandShowWhole_data();
    void rowNumbersFromHundredThousandShowWhole();
};

void TestDailyUse::initTestCase()
{
    // Makes Qt use its own widget dialogs and not those of the platform.
    QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
}

// The expected texts build on what a new window shows: 100 in field 2 and 90 in fields 4, 5 and 8.
// "\b" stands for the Backspace key.
void TestDailyUse::typingIntoAnotherFieldEditsItsText_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<bool>("atEnd");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("expected");
    QTest::newRow("rw: 0 behind 100") << 2 << true << "0"
                                      << "1000";
    QTest::newRow("kvo: 1 before 90") << 5 << false << "1"
                                      << "190";
    QTest::newRow("nli: two keys behind 90") << 8 << true << ",5"
                                             << "90,5";
    QTest::newRow("li: Backspace behind 90") << 4 << true << "\b"
                                             << "9";
}

// If the click or the first key selected the old text, "0" would replace 100 and leave "0" where
// "1000" is expected. The second check shows that typing also chose the field's command.
void TestDailyUse::typingIntoAnotherFieldEditsItsText()
{
    QFETCH(int, field);
    QFETCH(bool, atEnd);
    QFETCH(QString, keys);
    QFETCH(QString, expected);
    Fixture f;
    const TForm1& form = *f.form;
    QLineEdit* target = edit(form, field);
    clickInto(target, atEnd);
    for (const QChar key : keys) {
        if (key == QLatin1Char('\b'))
            QTest::keyClick(target, Qt::Key_Backspace);
        else
            QTest::keyClicks(target, QString(key));
    }
    QCOMPARE(target->text(), expected);
    QCOMPARE(checkedRadio(form), field);
}

// The counterpart to clicking into a field: choosing by radio button selects the old text, so that
// "45" replaces it and is not added to it.
void TestDailyUse::radioClickStillSelectsTheWholeText()
{
    Fixture f;
    const TForm1& form = *f.form;
    QTest::mouseClick(radio(form, 3), Qt::LeftButton, {}, QPoint(5, 12));
    QCOMPARE(checkedRadio(form), 3);
    QTest::keyClicks(edit(form, 3), QStringLiteral("45"));
    QCOMPARE(edit(form, 3)->text(), QStringLiteral("45"));
}

void TestDailyUse::pastingChoosesTheCommand_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<bool>("byKey");
    QTest::newRow("Ctrl+V into khi") << 6 << true;
    QTest::newRow("context menu's paste into nre") << 7 << false;
    QTest::newRow("Ctrl+V into rw") << 2 << true;
}

// For field 2 the text grows from 100 to 10025 and then to 100250. The last step matters because a
// selection left by choosing the command would let the next key wipe out the pasted value.
void TestDailyUse::pastingChoosesTheCommand()
{
    QFETCH(int, field);
    QFETCH(bool, byKey);
    Fixture f;
    const TForm1& form = *f.form;
    QGuiApplication::clipboard()->setText(QStringLiteral("25"));
    QLineEdit* target = edit(form, field);
    const QString before = target->text();
    clickInto(target, true);
    if (byKey)
        QTest::keyClick(target, Qt::Key_V, Qt::ControlModifier);
    else
        target->paste();
    QCOMPARE(target->text(), before + QStringLiteral("25"));
    QCOMPARE(checkedRadio(form), field);
    // The pasted text is not selected: the next key goes behind it.
    QTest::keyClicks(target, QStringLiteral("0"));
    QCOMPARE(target->text(), before + QStringLiteral("250"));
}

void TestDailyUse::pastedValueIsExecutedByEnter()
{
    Fixture f;
    TForm1& form = *f.form;
    QGuiApplication::clipboard()->setText(QStringLiteral("1"));
    // The left end, so that the pasted 1 goes before the 90 and makes 190.
    clickInto(form.Edit4, false);
    QTest::keyClick(form.Edit4, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(form.Edit4, Qt::Key_Return);
    QCOMPARE(form.pumoliste.count(), std::size_t { 1 });
    // The colour is taken from the record itself and so plays no part in the comparison; command,
    // value and pen state do.
    QVERIFY(sameRecord(form.pumoliste.record(0),
                       tbefehl { 4, 190.0, form.pumoliste.record(0).farbe, true }));
}

void TestDailyUse::newestRowStaysInViewAfterAResize_data()
{
    QTest::addColumn<bool>("scrolledToTop");
    QTest::newRow("newest row shown: it stays") << false;
    QTest::newRow("scrolled to the first row: it stays") << true;
}

// Shrinking the window must not push the watched row out of view, whether it is the newest or the
// first. The grid has to keep to the end only if it was there before.
void TestDailyUse::newestRowStaysInViewAfterAResize()
{
    QFETCH(bool, scrolledToTop);
    Fixture f;
    TForm1& form = *f.form;
    const QSize small = form.size();
    // Starts 400 pixels taller, so that the later return to the small size really takes rows away
    // from the view.
    form.resize(small.width(), small.height() + 400);
    for (int i = 0; i < 60; ++i)
        form.Button1Click();
    QTableView* grid = form.StringGrid1;
    const QAbstractItemModel* model = grid->model();
    // Triggered as a slider action, as a user's scrolling would be, and not by setting the value.
    if (scrolledToTop)
        grid->verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMinimum);
    // No command is added after this, so the index keeps naming the same row through both resizes.
    const QModelIndex watched = model->index(scrolledToTop ? 0 : model->rowCount() - 1, 0);
    QTRY_VERIFY(grid->viewport()->rect().contains(grid->visualRect(watched)));
    form.resize(small);
    // The new layout may arrive only with later events, so the height is waited for; the row is
    // then checked without waiting.
    QTRY_COMPARE(grid->height(), 462);
    QVERIFY(grid->viewport()->rect().contains(grid->visualRect(watched)));
    // And once more larger: nothing hides the newest row or the first.
    form.resize(small.width() + 200, small.height() + 150);
    QTRY_VERIFY(grid->height() > 462);
    QVERIFY(grid->viewport()->rect().contains(grid->visualRect(watched)));
}

void TestDailyUse::rowNumbersFromHundredThousandShowWhole_data()
{
    QTest::addColumn<int>("row");
    QTest::newRow("99999") << 99999;
    QTest::newRow("100000") << 100000;
    QTest::newRow("100005") << 100005;
}

// The model's text is complete even when the grid paints it with an ellipsis, so after the text
// check the painted cell itself is measured.
void TestDailyUse::rowNumbersFromHundredThousandShowWhole()
{
    QFETCH(int, row);
    Fixture f;
    TForm1& form = *f.form;
    // Appended straight to the list and shown once by the TabAusgabe call, without running each
    // command through the window. 100005 entries are just enough for the last data row.
    for (int i = 0; i < 100005; ++i)
        form.pumoliste.anfuegen(tbefehl { 1, 1.0, 0, true });
    form.TabAusgabe(form.StringGrid1);
    QTableView* grid = form.StringGrid1;
    const QModelIndex index = grid->model()->index(row - 1, 0);
    QCOMPARE(index.data().toString(), QString::number(row));
    // Must come before visualRect, since a row outside the viewport has no visible cell to grab.
    grid->scrollTo(index);
    const QRect cell = grid->visualRect(index);
    const QImage shot = grid->viewport()->grab(cell).toImage();
    // The corner pixel serves as background; a pixel counts as ink if it is more than 100 grey
    // levels darker.
    const QColor background = shot.pixelColor(0, 0);
    // The columns that hold ink, and how tall the ink in the rightmost of them is: a digit
    // reaches over most of the row, an ellipsis only a dot's height.
    int first = -1;
    int last = -1;
    for (int x = 0; x < shot.width(); ++x)
        for (int y = 0; y < shot.height(); ++y)
            if (qGray(shot.pixel(x, y)) < qGray(background.rgb()) - 100) {
                if (first < 0)
                    first = x;
                last = x;
            }
    QVERIFY(first >= 0);
    int lastColumnInk = 0;
    // Looks at the last two ink columns and keeps the taller one, so that a thin rounded edge of
    // the last digit does not decide alone.
    for (int x = std::max(0, last - 1); x <= last; ++x) {
        int ink = 0;
        for (int y = 0; y < shot.height(); ++y)
            ink += qGray(shot.pixel(x, y)) < qGray(background.rgb()) - 100 ? 1 : 0;
        lastColumnInk = std::max(lastColumnInk, ink);
    }
    QVERIFY2(lastColumnInk >= 5, "the number ends in a digit, not in an ellipsis");
    // Six digits have to span at least 4 * 6 - 2 = 22 pixels and five digits 18; the 2 allows for
    // the space around the outer digits.
    const int digits = QString::number(row).size();
    // Each digit keeps at least four pixels' width.
    QVERIFY2(last - first + 1 >= 4 * digits - 2,
             qPrintable(QStringLiteral("ink %1..%2").arg(first).arg(last)));
}

// Creates the application object and runs the class. The include below brings in its meta-object
// code, needed here because the class is defined in a source file and not in a header.
QTEST_MAIN(TestDailyUse)
#include "test_daily_use.moc"
