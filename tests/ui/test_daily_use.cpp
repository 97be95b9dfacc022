// Faults of daily use: a click into another command's field keeps its text, pasting chooses the
// command as typing does.

#include "ui/Vezodoziri3_U.h"

#include "FakeDialogs.h"
#include "WindowFixture.h"
#include "WindowTestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#include <memory>

namespace {

struct Fixture : WindowFixture
{
    Fixture()
        : WindowFixture(',', true)
    {
    }
};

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
    const QPoint at(atEnd ? field->width() - 3 : 3, field->height() / 2);
    QTest::mouseClick(field, Qt::LeftButton, {}, at);
}

int checkedRadio(const TForm1& form)
{
    for (int n = 1; n <= 8; ++n)
        if (radio(form, n)->isChecked())
            return n;
    return 0;
}

} // namespace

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
};

void TestDailyUse::initTestCase()
{
    QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
}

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
    clickInto(form.Edit4, false);
    QTest::keyClick(form.Edit4, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(form.Edit4, Qt::Key_Return);
    QCOMPARE(form.pumoliste.count(), std::size_t { 1 });
    QVERIFY(sameRecord(form.pumoliste.record(0),
                       tbefehl { 4, 190.0, form.pumoliste.record(0).farbe, true }));
}

QTEST_MAIN(TestDailyUse)
#include "test_daily_use.moc"
