// Work kept across a crash or a closed window: the mirror file against a model of the edits,
// "Letzte Zeichnung wiederherstellen" after closing and after a killed program, windows at once.

#include "files/ListMirrorInfo.h"
#include "ui/TColorGrid.h"
#include "ui/Vezodoziri3_U.h"

#include "FakeDialogs.h"
#include "WindowTestSupport.h"
#include "tests/support/FailingSystemCalls.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <bit>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include <csignal>
#include <unistd.h>

namespace {

// The 24-byte file image of a record, built here from the file format's description.
QByteArray image(const tbefehl& r)
{
    // Bytes 1 to 7 and 21 to 23 are never written below and stay zero, so a byte comparison with a
    // mirror file also demands zeros in these gaps.
    QByteArray b(24, '\0');
    b[0] = static_cast<char>(r.befehl);
    // The double is taken as raw bits, so a NaN keeps its payload. Shifting puts the lowest byte
    // first whatever the byte order of the machine: for 1.0, which is 0x3FF0000000000000, b[14]
    // becomes 0xF0 and b[15] becomes 0x3F.
    const auto bits = std::bit_cast<std::uint64_t>(r.wert);
    for (int i = 0; i < 8; ++i)
        b[8 + i] = static_cast<char>(bits >> (8 * i));
    // Lowest byte first again: colour 0x1FFFFFFF becomes FF FF FF 1F at offsets 16 to 19.
    for (int i = 0; i < 4; ++i)
        b[16 + i] = static_cast<char>(r.farbe >> (8 * i));
    b[20] = r.stift ? 1 : 0;
    return b;
}

// Records follow one another with no header or separator, so n records give n * 24 bytes and an
// empty list gives an empty array, which equals the content of an empty file.
QByteArray images(const std::vector<tbefehl>& records)
{
    QByteArray all;
    for (const tbefehl& r : records)
        all += image(r);
    return all;
}

// Copies the records out, so that they can still be compared after closing has emptied the
// window's own list.
std::vector<tbefehl> listOf(const TForm1& form)
{
    std::vector<tbefehl> records;
    for (std::size_t i = 0; i < form.pumoliste.count(); ++i)
        records.push_back(form.pumoliste.record(i));
    return records;
}

// Compares the byte images and not the doubles, because a NaN is unequal to itself under ==. This
// also tells 0.0 from -0.0 and ignores any padding inside the struct.
bool sameRecords(const std::vector<tbefehl>& a, const std::vector<tbefehl>& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (images({ a[i] }) != images({ b[i] }))
            return false;
    return true;
}

// Every call plays a program start in the current state folder. A caller that wants to read the
// messages passes a pointer; the fake belongs to the window from then on, so use that pointer only
// while the window lives.
std::unique_ptr<TForm1> newWindow(FakeDialogs** dialogs = nullptr)
{
    // The raw pointer has to be taken before the move below, which leaves this unique_ptr empty.
    auto fake = std::make_unique<FakeDialogs>();
    if (dialogs != nullptr)
        *dialogs = fake.get();
    auto form = std::make_unique<TForm1>(std::move(fake));
    form->setDecimalSeparator(',');
    return form;
}

// Executes command code with the value text through the panel, as the pupil does.
void execute(TForm1& form, int code, const QString& value, bool pen)
{
    // The widgets are found by object name, so the code must have a RadioButton and an Edit of its
    // own; findChild returns null otherwise. The tests here use codes 1 to 8. All inputs are set
    // before the click, which is called directly and needs no event loop.
    form.findChild<QRadioButton*>(QStringLiteral("RadioButton%1").arg(code))->setChecked(true);
    form.findChild<QLineEdit*>(QStringLiteral("Edit%1").arg(code))->setText(value);
    form.CheckBox1->setChecked(pen);
    form.Button1Click();
}

} // namespace

// Each test starts with an empty state folder of its own. Inside a test, a window made after
// another one was closed or killed stands for the next program start and sees only what was left
// on disk. Windows are locals of the test, so they are gone before cleanup() removes the folder.
class TestKeptDrawing : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls initTestCase() once before the first test, and init() and cleanup() around
    // each of the slots below them.
    void initTestCase();
    void init();
    void cleanup();

    void mirrorFollowsTheEdits();
    void closingKeepsTheDrawingForTheNextStart();
    void nothingOfferedAtTheFirstStart();
    void windowsRunningAtOnceKeepTheirOwn();
    void killedProgramIsRestored();
    void unusableFolderIsToldOnceAndNeverStopsThePupil();
    void fullFolderIsToldOnceAndTheRestoreSaysWhatIsMissing();
    void damagedDrawingIsRefusedAndSetAside();
    void anotherUsersDrawingIsLeftAlone();
    void clearedDrawingCanBeTakenBack();
    void drawingBeyondTheBudgetIsRefusedUnread();

private:
    // The one folder the windows keep their drawings in, and its files.
    QString folder() const { return state_->path() + QStringLiteral("/zozazurozi"); }
    // The filter leaves out the ".info" companions but does match a drawing set aside as
    // "beschaedigt-*.pmo". A folder that does not exist gives an empty list.
    QStringList files() const
    {
        return QDir(folder()).entryList({ QStringLiteral("*.pmo") }, QDir::Files, QDir::Time);
    }
    // Failures come back as text, so that QCOMPARE prints the reason. Such a text cannot pass for
    // records: "files: 2" has 8 bytes and "unreadable" has 10, neither a multiple of 24. An empty
    // result means one file that is empty.
    QByteArray onlyFileContent() const
    {
        const QStringList names = files();
        if (names.size() != 1)
            return QByteArray("files: ") + QByteArray::number(names.size());
        QFile file(folder() + QLatin1Char('/') + names.front());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("unreadable");
    }
    // Uses qFatal because QVERIFY leaves the function with a plain return, which does not compile
    // in one that returns a value. The file is closed when the function returns, so callers can
    // open it at once.
    QString writeCommandFile(const QString& name, const std::vector<tbefehl>& records) const
    {
        const QString path = scratch_->filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)
            || file.write(images(records)) != images(records).size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

    // state_ becomes XDG_STATE_HOME. Input files go to scratch_ instead, so they are never counted
    // among the kept drawings. Each directory is deleted with its object.
    std::unique_ptr<QTemporaryDir> state_;
    std::unique_ptr<QTemporaryDir> scratch_;
};

void TestKeptDrawing::initTestCase()
{
    // The attribute holds for the whole application, so it is set once, before any test makes a
    // window.
    QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
}

void TestKeptDrawing::init()
{
    state_ = std::make_unique<QTemporaryDir>();
    scratch_ = std::make_unique<QTemporaryDir>();
    QVERIFY(state_->isValid() && scratch_->isValid());
    // Has to be set before a test makes its first window, since folder() expects the drawings
    // below this path.
    qputenv("XDG_STATE_HOME", state_->path().toLocal8Bit());
}

void TestKeptDrawing::cleanup()
{
    // Unset before the directory goes, so that the variable never names a deleted folder.
    qunsetenv("XDG_STATE_HOME");
    state_.reset();
    scratch_.reset();
}

void TestKeptDrawing::mirrorFollowsTheEdits()
{
    // With a fixed seed the same 150 steps run every time. The numbers are reduced with % and not
    // with the standard distributions, whose results differ between libraries.
    std::mt19937 random(11);
    // Records that the panel steps below do not produce: code 200, a NaN, 1e308 and a colour with
    // high bits set. They must reach the mirror bit for bit.
    const std::vector<tbefehl> fileRecords = { { 3, 45, 0xFF, true },
                                               { 1, std::nan(""), 0x1FFFFFFF, false },
                                               { 200, 1e308, 0, true } };
    const QString opened = writeCommandFile(QStringLiteral("drei.pmo"), fileRecords);
    auto form = newWindow();
    std::vector<tbefehl> model;
    // What the file holds: the list, or after "Alles löschen" what was cleared, until the list
    // has a record again.
    std::vector<tbefehl> kept;
    // True while the list is empty and the file still holds what was cleared, which is exactly
    // when a restore must be offered.
    bool cleared = false;
    for (int step = 0; step < 150; ++step) {
        // Of the 20 outcomes, 0 to 10 draw a command, 11 to 16 undo one, 17 clears the list and 18
        // and 19 open the file. Drawing outweighs undoing, so the list tends to grow, yet it can
        // also run empty.
        const unsigned what = random() % 20;
        if (what < 11) {
            // Codes run from 1 to 8, values from -150 to 150, and the pen is up about one time in
            // three.
            const int code = 1 + static_cast<int>(random() % 8);
            const int value = static_cast<int>(random() % 301) - 150;
            const bool pen = random() % 3 != 0;
            form->ColorGrid1->setForegroundIndex(static_cast<int>(random() % 16));
            // The colour is read back from the grid, so the model needs no palette of its own.
            const TColor colour = form->ColorGrid1->ForegroundColor();
            execute(*form, code, QString::number(value), pen);
            model.push_back({ static_cast<std::uint8_t>(code), double(value), colour, pen });
        } else if (what < 17) {
            // Undo may meet an empty list and must then do nothing. The model needs the guard
            // because pop_back on an empty vector is undefined.
            form->Button2Click();
            if (!model.empty())
                model.pop_back();
        } else if (what < 18) {
            form->Allesloeschen1Click();
            // Clearing an empty list neither sets nor drops the flag: draw, clear, clear leaves it
            // true, while a clear in a fresh window leaves it false.
            cleared = cleared || !model.empty();
            model.clear();
        } else {
            // Opening appends behind the commands already there, so the model inserts at its end.
            form->openCommandFile(opened);
            model.insert(model.end(), fileRecords.begin(), fileRecords.end());
        }
        // Draw A and clear: the model is empty, cleared is true and kept stays [A]. An undo now
        // changes nothing. Draw B: kept becomes [B] and A is given up. If the list was emptied by
        // undo alone, cleared is false and kept becomes empty too.
        if (!model.empty() || !cleared) {
            kept = model;
            cleared = false;
        }
        QCOMPARE(form->Wiederherstellen1->isEnabled(), cleared);
        // Before the first record there may be no file, and onlyFileContent() would answer "files:
        // 0". Once a file exists, an empty list is compared as well and the file must be empty.
        if (kept.empty() && files().isEmpty())
            continue;
        QCOMPARE(onlyFileContent(), images(kept));
    }
}

void TestKeptDrawing::closingKeepsTheDrawingForTheNextStart()
{
    std::vector<tbefehl> drawn;
    {
        auto first = newWindow();
        QVERIFY(!first->Wiederherstellen1->isEnabled());
        execute(*first, 1, QStringLiteral("100"), true);
        execute(*first, 3, QStringLiteral("90"), true);
        execute(*first, 1, QStringLiteral("-50"), false);
        // Copied before close(), which empties the list, as the check after it shows.
        drawn = listOf(*first);
        first->show();
        QVERIFY(first->close());
        QCOMPARE(first->pumoliste.count(), std::size_t { 0 });
    }
    // The first window has been destroyed here, so this content is what a next start finds.
    QCOMPARE(onlyFileContent(), images(drawn));

    FakeDialogs* dialogs = nullptr;
    auto next = newWindow(&dialogs);
    // Its place and caption in "Datei", right after "Speichern".
    const QList<QAction*> items = next->Datei1->actions();
    // indexOf gives -1 when the action is missing, so the position is checked before items[at + 1]
    // is read.
    const qsizetype at = items.indexOf(next->Speichern1);
    QVERIFY(at >= 0 && at + 1 < items.size());
    QCOMPARE(items[at + 1], next->Wiederherstellen1);
    QCOMPARE(next->Wiederherstellen1->text(), QStringLiteral("&Letzte Zeichnung wiederherstellen"));
    QVERIFY(next->Wiederherstellen1->isEnabled());

    // Appended behind what the new window holds, as "Öffnen" appends; the view starts anew.
    execute(*next, 2, QStringLiteral("10"), true);
    const std::vector<tbefehl> before = listOf(*next);
    next->ScrollBar1->setValue(40);
    next->Wiederherstellen1->trigger();
    std::vector<tbefehl> expected = before;
    expected.insert(expected.end(), drawn.begin(), drawn.end());
    QVERIFY(sameRecords(listOf(*next), expected));
    // One command drawn here and three restored make four rows.
    QCOMPARE(next->StringGrid1->model()->rowCount(), 4);
    QCOMPARE(next->ScrollBar1->value(), 0);
    // It says what it brought back, and from when.
    QCOMPARE(dialogs->messages.size(), std::size_t { 1 });
    QCOMPARE(dialogs->messages[0].icon, QMessageBox::Information);
    // The text is compared only up to "um ", because the time of day that follows cannot be
    // predicted.
    QVERIFY2(dialogs->messages[0].text.startsWith(
                 QStringLiteral("Wiederhergestellt: 3 Befehle der Zeichnung vom %1 um ")
                     .arg(QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")))),
             qPrintable(dialogs->messages[0].text));
    QVERIFY(!dialogs->messages[0].text.contains(QStringLiteral("nur die ersten")));
    // Restored once: it now lives in this window's own file only.
    QVERIFY(!next->Wiederherstellen1->isEnabled());
    // This also shows that the first window's file is gone: a second one would give "files: 2".
    QCOMPARE(onlyFileContent(), images(expected));
}

void TestKeptDrawing::nothingOfferedAtTheFirstStart()
{
    auto form = newWindow();
    QVERIFY(!form->Wiederherstellen1->isEnabled());
    // A window that draws nothing leaves nothing behind.
    form->Button2Click();
    form->Allesloeschen1Click();
    form->show();
    form->close();
    // The window is destroyed before the folder is checked, so the check covers its whole life.
    form.reset();
    QVERIFY(files().isEmpty());
    auto next = newWindow();
    QVERIFY(!next->Wiederherstellen1->isEnabled());
    // Triggering the action all the same must add nothing to the list.
    next->Wiederherstellen1->trigger();
    QCOMPARE(next->pumoliste.count(), std::size_t { 0 });
}

void TestKeptDrawing::windowsRunningAtOnceKeepTheirOwn()
{
    auto a = newWindow();
    auto b = newWindow();
    execute(*a, 1, QStringLiteral("11"), true);
    execute(*b, 2, QStringLiteral("22"), true);
    execute(*b, 2, QStringLiteral("23"), true);
    // Copied now, because closing window a empties its list.
    const std::vector<tbefehl> drawnByA = listOf(*a);
    QCOMPARE(files().size(), 2);

    // A third window finds two files, but both owners are still alive, so neither may be offered.
    auto c = newWindow();
    QVERIFY2(!c->Wiederherstellen1->isEnabled(), "both drawings belong to running windows");
    a->show();
    a->close();
    // Opening the menu looks again.
    emit c->Datei1->aboutToShow();
    QVERIFY(c->Wiederherstellen1->isEnabled());
    c->Wiederherstellen1->trigger();
    QVERIFY(sameRecords(listOf(*c), drawnByA));
    // Taking over the drawing of a must not touch b. After that only b's file could be offered,
    // and b is still running, so the entry is disabled again.
    QCOMPARE(b->pumoliste.count(), std::size_t { 2 });
    emit c->Datei1->aboutToShow();
    QVERIFY(!c->Wiederherstellen1->isEnabled());
}

void TestKeptDrawing::killedProgramIsRestored()
{
    std::vector<tbefehl> records;
    for (int i = 0; i < 500; ++i)
        records.push_back(
            { static_cast<std::uint8_t>(1 + i % 8), double(i % 90), TColor(i), i % 3 != 0 });
    const QString input = writeCommandFile(QStringLiteral("gross.pmo"), records);

    // A separate process is needed, because SIGKILL cannot be caught and would end the test
    // itself.
    QProcess program;
    // The child needs no display and shares this test's state folder, so the window made later
    // finds what it left.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("XDG_STATE_HOME"), state_->path());
    program.setProcessEnvironment(environment);
    // The wait below is for 500 * 24 = 12000 bytes, the whole list. Until then onlyFileContent()
    // may return "files: 0" or a shorter file, and neither ends the wait.
    program.start(QStringLiteral(VEZODOZIRI3_PATH), { input });
    QVERIFY(program.waitForStarted());
    // The opened file is kept as soon as it is read.
    QTRY_VERIFY_WITH_TIMEOUT(onlyFileContent().size() == 500 * 24, 60000);
    ::kill(static_cast<pid_t>(program.processId()), SIGKILL);
    // The process must be gone before the next window looks, since the drawing of a running
    // program is not offered. CrashExit then confirms that it was killed and did not close
    // normally.
    QVERIFY(program.waitForFinished());
    QCOMPARE(program.exitStatus(), QProcess::CrashExit);

    auto form = newWindow();
    QVERIFY(form->Wiederherstellen1->isEnabled());
    form->Wiederherstellen1->trigger();
    QVERIFY(sameRecords(listOf(*form), records));
}

void TestKeptDrawing::unusableFolderIsToldOnceAndNeverStopsThePupil()
{
    // A file where the folder should be: nothing can be kept.
    QFile blocker(folder());
    // Opening for writing creates the file. It must happen before the first window is made, while
    // the name is still free.
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    FakeDialogs* dialogs = nullptr;
    auto form = newWindow(&dialogs);
    execute(*form, 1, QStringLiteral("100"), true);
    execute(*form, 3, QStringLiteral("90"), true);
    form->Button2Click();
    execute(*form, 1, QStringLiteral("50"), true);
    // Two commands, one undone and one more drawn leave two: the list works on without a mirror.
    QCOMPARE(form->pumoliste.count(), std::size_t { 2 });
    // Shown once the command has been drawn, and only once.
    QTRY_COMPARE(dialogs->messages.size(), std::size_t { 1 });
    // Runs the event loop once more, so that a second notice still waiting there would show up in
    // the count.
    QTest::qWait(0);
    QCOMPARE(dialogs->messages.size(), std::size_t { 1 });
    const ShownMessage& notice = dialogs->messages.front();
    QCOMPARE(notice.icon, QMessageBox::Warning);
    QVERIFY2(notice.text.contains(QStringLiteral("„%1“").arg(folder())), qPrintable(notice.text));
    QVERIFY2(notice.text.contains(QStringLiteral("an seiner Stelle steht eine Datei")),
             qPrintable(notice.text));
    QVERIFY(!form->Wiederherstellen1->isEnabled());
}

void TestKeptDrawing::fullFolderIsToldOnceAndTheRestoreSaysWhatIsMissing()
{
    std::vector<tbefehl> drawn;
    {
        FakeDialogs* dialogs = nullptr;
        auto form = newWindow(&dialogs);
        // Writes of the mirror: its companion when made, then per command the companion, the
        // record and the companion again; the third command's record finds the disk full.
        FailingSystemCalls calls({ { "pwrite", 1 + 3 * 2 + 2, ENOSPC, false } });
        // The failing call is number 1 + 3 * 2 + 2 = 9. Call 1 makes the companion, 2 to 4 belong
        // to the first command, 5 to 7 to the second, 8 is the companion for the third and 9 its
        // record. So two records reach the disk. The scope is declared after the calls it uses and
        // therefore ends before them.
        SystemCallsScope scope(calls);
        for (int i = 0; i < 50; ++i)
            execute(*form, 1 + i % 8, QString::number(i), true);
        // All 50 commands are in the list although the mirror stopped after two.
        drawn = listOf(*form);
        QCOMPARE(drawn.size(), std::size_t { 50 });
        QTRY_COMPARE(dialogs->messages.size(), std::size_t { 1 });
        QVERIFY2(dialogs->messages[0].text.contains(QStringLiteral("kein Platz mehr")),
                 qPrintable(dialogs->messages[0].text));
        QVERIFY(dialogs->messages[0].text.contains(folder()));
        form->show();
        form->close();
    }
    FakeDialogs* dialogs = nullptr;
    auto next = newWindow(&dialogs);
    QVERIFY(next->Wiederherstellen1->isEnabled());
    next->Wiederherstellen1->trigger();
    // The braces build a vector from the iterator range, that is, the first two records.
    QVERIFY(sameRecords(listOf(*next), { drawn.begin(), drawn.begin() + 2 }));
    QCOMPARE(dialogs->messages.size(), std::size_t { 1 });
    // The file can show only the 2 records that were written; the 50 also counts the commands
    // drawn after the disk was full.
    QVERIFY2(dialogs->messages[0].text.contains(QStringLiteral("nur die ersten 2 von 50 Befehlen")),
             qPrintable(dialogs->messages[0].text));
}

void TestKeptDrawing::damagedDrawingIsRefusedAndSetAside()
{
    {
        auto form = newWindow();
        for (int i = 0; i < 20; ++i)
            execute(*form, 1, QString::number(i), true);
        form->show();
        form->close();
    }
    // Its records replaced by random bytes: codes 254, 47 and the like.
    const QStringList names = files();
    QCOMPARE(names.size(), 1);
    QFile mirror(folder() + QLatin1Char('/') + names.front());
    // WriteOnly empties the drawing but leaves its companion alone. The noise is 20 * 24 = 480
    // bytes, the same size as before, so the size alone cannot give the damage away.
    QVERIFY(mirror.open(QIODevice::WriteOnly));
    std::mt19937 random(3);
    QByteArray noise(20 * 24, '\0');
    for (char& c : noise)
        c = static_cast<char>(random());
    mirror.write(noise);
    // Closing writes out the buffer before the next window reads the file.
    mirror.close();

    FakeDialogs* dialogs = nullptr;
    auto next = newWindow(&dialogs);
    // A command of the new window's own, which the refused restore must leave in place: the count
    // below stays 1.
    execute(*next, 2, QStringLiteral("10"), true);
    // The damaged drawing is still offered; the damage comes to light only when it is restored.
    QVERIFY(next->Wiederherstellen1->isEnabled());
    next->Wiederherstellen1->trigger();
    QCOMPARE(next->pumoliste.count(), std::size_t { 1 });
    QCOMPARE(dialogs->messages.size(), std::size_t { 1 });
    QCOMPARE(dialogs->messages[0].icon, QMessageBox::Critical);
    QVERIFY2(dialogs->messages[0].text.contains(QStringLiteral("beschädigt")),
             qPrintable(dialogs->messages[0].text));
    // Kept under another name, offered no more.
    QVERIFY(!next->Wiederherstellen1->isEnabled());
    QVERIFY(QDir(folder()).entryList({ QStringLiteral("beschaedigt-*.pmo") }, QDir::Files).size()
            == 1);
}

void TestKeptDrawing::anotherUsersDrawingIsLeftAlone()
{
    {
        auto form = newWindow();
        execute(*form, 1, QStringLiteral("10"), true);
        form->show();
        form->close();
    }
    const QStringList names = files();
    QCOMPARE(names.size(), 1);
    const QByteArray path = QFile::encodeName(folder() + QLatin1Char('/') + names.front());
    // The user id plus one is certainly not our own, and a group of -1 leaves the group unchanged.
    // Giving a file away usually needs root, so an ordinary run skips the rest.
    if (::chown(path.constData(), ::geteuid() + 1, static_cast<gid_t>(-1)) != 0)
        QSKIP("files cannot be given to another user here");
    FakeDialogs* dialogs = nullptr;
    auto next = newWindow(&dialogs);
    QVERIFY(!next->Wiederherstellen1->isEnabled());
    next->Wiederherstellen1->trigger();
    QCOMPARE(next->pumoliste.count(), std::size_t { 0 });
    // The foreign file must be neither offered nor removed.
    QVERIFY(QFile::exists(QFile::decodeName(path)));
}

void TestKeptDrawing::clearedDrawingCanBeTakenBack()
{
    FakeDialogs* dialogs = nullptr;
    auto form = newWindow(&dialogs);
    execute(*form, 1, QStringLiteral("100"), true);
    execute(*form, 3, QStringLiteral("120"), true);
    execute(*form, 1, QStringLiteral("100"), false);
    const std::vector<tbefehl> drawn = listOf(*form);
    QVERIFY(!form->Wiederherstellen1->isEnabled());
    // Goes through the menu action, and the clearing shows no message.
    form->Allesloeschen1->trigger();
    QCOMPARE(form->pumoliste.count(), std::size_t { 0 });
    QVERIFY(dialogs->messages.empty());
    // Still on disk at once, so a crash now loses nothing.
    QCOMPARE(onlyFileContent(), images(drawn));
    QVERIFY(form->Wiederherstellen1->isEnabled());
    // Undo on the empty list does not count as drawing.
    form->Button2Click();
    QVERIFY(form->Wiederherstellen1->isEnabled());
    form->Wiederherstellen1->trigger();
    // Nothing was drawn since the clearing, so the restored list equals the old one and does not
    // follow other commands.
    QVERIFY(sameRecords(listOf(*form), drawn));
    QCOMPARE(form->StringGrid1->model()->rowCount(), 3);
    QCOMPARE(dialogs->messages.size(), std::size_t { 1 });
    QVERIFY(dialogs->messages[0].text.contains(QStringLiteral("Wiederhergestellt: 3 Befehle")));
    QVERIFY(!form->Wiederherstellen1->isEnabled());
    QCOMPARE(onlyFileContent(), images(drawn));

    // Cleared again and a new command drawn: what was cleared is gone for good.
    form->Allesloeschen1->trigger();
    execute(*form, 2, QStringLiteral("5"), true);
    QVERIFY(!form->Wiederherstellen1->isEnabled());
    // The file now holds the one new command, and the three cleared ones are no longer in it.
    QCOMPARE(onlyFileContent(), images(listOf(*form)));

    // Cleared and the window closed: the next start brings the cleared drawing back.
    const std::vector<tbefehl> second = listOf(*form);
    form->Allesloeschen1->trigger();
    form->show();
    form->close();
    // From here on the first dialogs pointer is no longer valid, so the next window gets a pointer
    // of its own.
    form.reset();
    FakeDialogs* nextDialogs = nullptr;
    auto next = newWindow(&nextDialogs);
    QVERIFY(next->Wiederherstellen1->isEnabled());
    next->Wiederherstellen1->trigger();
    QVERIFY(sameRecords(listOf(*next), second));
    QCOMPARE(nextDialogs->messages.size(), std::size_t { 1 });
    // The message must name the clearing, since this drawing was not simply left behind by
    // closing.
    QVERIFY(nextDialogs->messages[0].text.contains(QStringLiteral("„Alles löschen“")));
}

void TestKeptDrawing::drawingBeyondTheBudgetIsRefusedUnread()
{
    {
        // One real command, so that a drawing file exists under a name the program chose itself.
        auto form = newWindow();
        execute(*form, 1, QStringLiteral("10"), true);
        form->show();
        form->close();
    }
    const QStringList names = files();
    QCOMPARE(names.size(), 1);
    const QString path = folder() + QLatin1Char('/') + names.front();
    // A sparse file of 17 Mi records, and a companion that vouches for all of them: more than
    // a list that files are read into may hold, whatever memory there is.
    constexpr std::uint64_t kRecords = std::uint64_t { 17 } << 20;
    // That is 17825792 records or 427819008 bytes, 408 MiB. truncate() extends the file with a
    // hole that reads as zeros, so hardly any disk space is used.
    QVERIFY(::truncate(QFile::encodeName(path).constData(), off_t(kRecords * 24)) == 0);
    ListMirrorInfo info;
    // count and total are equal, so the drawing claims to be complete.
    info.count = kRecords;
    info.total = kRecords;
    // The sum is not computed from the records. The test still expects the message about memory,
    // not the one about damage.
    info.sum = 12345;
    info.changed = 1798700000;
    const auto bytes = encodeListMirrorInfo(info);
    // The companion has the full name of the drawing plus ".info". Opening it for writing replaces
    // the one the window left.
    QFile companion(path + QStringLiteral(".info"));
    QVERIFY(companion.open(QIODevice::WriteOnly));
    companion.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
    companion.close();
    const QFileInfo before(path);

    FakeDialogs* dialogs = nullptr;
    auto next = newWindow(&dialogs);
    QVERIFY(next->Wiederherstellen1->isEnabled());
    next->Wiederherstellen1->trigger();
    QCOMPARE(next->pumoliste.count(), std::size_t { 0 });
    QCOMPARE(dialogs->messages.size(), std::size_t { 1 });
    QVERIFY2(dialogs->messages[0].text.startsWith(QStringLiteral("Zu wenig Arbeitsspeicher")),
             qPrintable(dialogs->messages[0].text));
    // Left as it was, for a start with more room.
    const QFileInfo after(path);
    QCOMPARE(after.size(), before.size());
    QCOMPARE(after.lastModified(), before.lastModified());
    // Unlike a damaged drawing, one that is too large stays on offer after the refusal.
    QVERIFY(next->Wiederherstellen1->isEnabled());
}

// The class with Q_OBJECT is declared in this source file, so its moc output has to be included
// here to be compiled.
QTEST_MAIN(TestKeptDrawing)
#include "test_kept_drawing.moc"
