// The window and the desktop: Qt's dialogs in German, made only while shown and opening where
// the last file was chosen; command files from the command line and from a drop; and scroll
// steps that queue up during a long redraw.

#include "ui/QtDialogs.h"
#include "ui/QtTranslation.h"
#include "ui/TFileDialog.h"
#include "ui/Vezodoziri3_U.h"

#include "FakeDialogs.h"
#include "WindowFixture.h"

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFileSystemWatcher>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QSet>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QWheelEvent>

#include <cmath>
#include <functional>
#include <memory>

namespace {

// Hands the base class the same two arguments for every window built here. Tests reach the window
// through `f.form`, and queue file names and read back requests and messages through `f.dialogs`.
struct Fixture : WindowFixture
{
    Fixture()
        : WindowFixture(',', false)
    {
    }
};

const QString kFilter = QStringLiteral("Zozazurozi-Dateien (*.pmo)");

// Writes the records through the program's own list and save routine, so the tests hold no second
// copy of the file format. The name has to be set before speichern(), which takes no argument;
// encodeName turns it into the bytes the file system uses.
void writeRecords(const QString& path, std::initializer_list<tbefehl> records)
{
    tpumoliste list;
    for (const tbefehl& b : records)
        list.anfuegen(b);
    list.dateiname = QFile::encodeName(path).toStdString();
    list.speichern();
}

// Reads column 1 of the grid's model from top to bottom, so a test can compare the order and the
// wording of the commands at once: kStar1 followed by kStar2 reads "vw 80", "re 144".
QStringList commandColumn(const TForm1& form)
{
    QStringList texts;
    const QAbstractItemModel* model = form.StringGrid1->model();
    for (int row = 0; row < model->rowCount(); ++row)
        texts << model->data(model->index(row, 1)).toString();
    return texts;
}

// Runs the check on the file dialog as soon as it is shown, then cancels it.
void whenDialogShows(std::function<void(QFileDialog&)> check)
{
    // Has to be set up before the call that opens the dialog, because that call blocks in its own
    // event loop until the dialog closes. The timer still ticks in that loop and so can reach the
    // dialog from inside.
    auto* timer = new QTimer(qApp);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, check = std::move(check)] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr || !dialog->isVisible())
            return;
        // Stopped before the check runs: a check that waits with QTRY_COMPARE spins the event
        // loop, and a timer still running would enter the check a second time.
        timer->stop();
        // Not deleted directly, since the timer owns the connection whose lambda, with the
        // captured check, is running right now.
        timer->deleteLater();
        check(*dialog);
        // Reached even when a comparison in the check fails, because QCOMPARE then returns from
        // the check alone. Without it the blocked caller would never come back.
        dialog->reject();
    });
    timer->start();
}

// Counts the objects of type T among the top-level widgets, their descendants and the children of
// the application. The set is needed because a dialog with a parent window turns up twice, once as
// a top-level widget and once as the window's child.
template<class T> int livingObjects()
{
    QSet<QObject*> found;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (qobject_cast<T*>(top) != nullptr)
            found.insert(top);
        for (T* child : top->findChildren<T*>())
            found.insert(child);
    }
    for (T* child : qApp->findChildren<T*>())
        found.insert(child);
    return int(found.size());
}

// Makes one notch of -120 in the middle of the bar; the tests expect it to raise ScrollBar2 and
// ScrollBar3 by 1. The event is the caller's to give away: postEvent takes ownership of it,
// sendEvent does not.
QWheelEvent* wheelNotch(QScrollBar* bar)
{
    const QPointF at(bar->width() / 2.0, bar->height() / 2.0);
    return new QWheelEvent(at, bar->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                           Qt::NoModifier, Qt::NoScrollPhase, false);
}

// Compares each component with an absolute tolerance. That suits the unit-length axes checked
// here, whose rounding errors lie far below 1e-12; a NaN in any component makes the result false.
bool near(const tvektor& v, double x, double y, double z)
{
    constexpr double eps = 1e-12;
    return std::abs(v.x - x) < eps && std::abs(v.y - y) < eps && std::abs(v.z - z) < eps;
}

double rad(double degrees)
{
    return degrees * 3.14159265358979323846 / 180;
}

// Shown in the grid as "vw 80" and "re 144". The third value of kStar1 is the red that
// commandLineFilesOpenAtStart looks for in the picture.
constexpr tbefehl kStar1 { 1, 80, 0x0000FF, true };
constexpr tbefehl kStar2 { 3, 144, 0x000000, true };

} // namespace

// QTest runs the private slots in the order they are declared, initTestCase first, and calls a
// slot ending in _data to fill the table for the test of the same name.
class TestFilesInput : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void fileDialogsSpeakGerman_data();
    void fileDialogsSpeakGerman();
    void dialogListsCommandFilesOfAnyCase();
    void bothDialogsOpenWhereAFileWasLastChosen();
    void noFileDialogLivesWhileNoneIsShown();

    void queuedWheelNotchesDrawOnce();
    void queuedStepsOfTwoBarsKeepTheirOrder();
    void loneWheelNotchKeepsItsTwoRedraws();

    void commandLineFilesOpenAtStart();
    void commandLineFileIsCheckedAsByOpening();
    void desktopEntryPassesTheFile();
    void droppedCommandFileOpens();
    void droppedOtherFilesAreRefused();
    void anInterruptedSaveIsToldOnceAndBlocksNothing();
};

void TestFilesInput::initTestCase()
{
    // The tests look inside the dialog for its buttons and its file model. A native dialog would
    // have no such child objects to find.
    QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    // A failure here keeps the other tests from running, so a missing translation is reported once
    // and not as a row of wrong button texts.
    QVERIFY2(installGermanQtTexts(*qApp), "Qt's German translation is not installed");
}

void TestFilesInput::fileDialogsSpeakGerman_data()
{
    QTest::addColumn<bool>("save");
    QTest::addColumn<QString>("title");
    QTest::newRow("save") << true << "Speichern unter";
    QTest::newRow("open") << false << "Öffnen";
}

void TestFilesInput::fileDialogsSpeakGerman()
{
    QFETCH(bool, save);
    QFETCH(QString, title);
    QTemporaryDir tmp;
    QtDialogs dialogs;
    bool checked = false;
    whenDialogShows([&](QFileDialog& dialog) {
        checked = true;
        QCOMPARE(dialog.windowTitle(), title);
        QStringList buttons;
        for (const QPushButton* button : dialog.findChildren<QPushButton*>())
            buttons << button->text();
        QVERIFY2(buttons.contains(QStringLiteral("Abbrechen")), qPrintable(buttons.join('|')));
        QCOMPARE(dialog.nameFilters(), QStringList { kFilter });
        // Compared as QFileInfo and not as text, so that two spellings of the same folder, for
        // instance through a symbolic link, count as equal.
        QCOMPARE(QFileInfo(dialog.directory().absolutePath()), QFileInfo(tmp.path()));
        // Expected on the save row only: there Qt's own question about overwriting is switched
        // off.
        QCOMPARE(dialog.testOption(QFileDialog::DontConfirmOverwrite), save);
        // Holds for opening too, so the dialog lets the user enter a name that does not exist.
        QCOMPARE(dialog.fileMode(), QFileDialog::AnyFile);
    });
    const TDialogs::FileRequest request { kFilter, tmp.path() };
    const auto chosen
        = save ? dialogs.saveFileName(nullptr, request) : dialogs.openFileName(nullptr, request);
    // Shows that the check really ran; had the dialog never appeared, none of the comparisons in
    // the lambda would have been made.
    QVERIFY(checked);
    QVERIFY(!chosen);
}

void TestFilesInput::dialogListsCommandFilesOfAnyCase()
{
    QTemporaryDir tmp;
    // The first three must pass the filter "*.pmo" whatever their case. The last two must not: one
    // has another ending, the other has ".pmo" only in the middle.
    for (const char* name : { "a.pmo", "B.PMO", "c.Pmo", "d.txt", "e.pmo.bak" }) {
        QFile file(tmp.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QtDialogs dialogs;
    QStringList listed;
    whenDialogShows([&](QFileDialog& dialog) {
        auto* model = dialog.findChild<QFileSystemModel*>();
        QVERIFY(model != nullptr);
        const QModelIndex folder = model->index(tmp.path());
        // The model reads the folder in the background, so the rows arrive only while events are
        // processed; a plain comparison could see 0.
        QTRY_COMPARE(model->rowCount(folder), 3);
        for (int row = 0; row < model->rowCount(folder); ++row)
            listed << model->index(row, 0, folder).data().toString();
    });
    dialogs.openFileName(nullptr, { kFilter, tmp.path() });
    // Sorting goes by character code, which puts capitals first; hence "B.PMO" stands before
    // "a.pmo".
    listed.sort();
    QCOMPARE(listed, (QStringList { "B.PMO", "a.pmo", "c.Pmo" }));
}

void TestFilesInput::bothDialogsOpenWhereAFileWasLastChosen()
{
    QTemporaryDir tmp;
    QVERIFY(QDir(tmp.path()).mkpath("saved"));
    QVERIFY(QDir(tmp.path()).mkpath("opened"));
    const QString savedFolder = tmp.filePath("saved");
    const QString openedFolder = tmp.filePath("opened");
    writeRecords(openedFolder + "/stern.pmo", { kStar1 });

    Fixture f;
    TForm1& form = *f.form;
    FakeDialogs& dialogs = *f.dialogs;
    form.Oeffnen1->trigger(); // cancelled: opens in the current folder, changes nothing
    form.Speichern1->trigger();
    QCOMPARE(dialogs.openRequests.at(0).folder, QDir::currentPath());
    QCOMPARE(dialogs.saveRequests.at(0).folder, QDir::currentPath());

    // The chosen name ends in .txt, yet the file has to appear as haus.pmo: the window swaps the
    // ending before it saves.
    dialogs.saveAnswers.push_back(savedFolder + "/haus.txt");
    form.Speichern1->trigger();
    QVERIFY(QFileInfo::exists(savedFolder + "/haus.pmo"));
    // No answer is queued, so this request is cancelled. It serves only to show that the open
    // dialog starts in the folder of the last save.
    form.Oeffnen1->trigger();
    QCOMPARE(dialogs.openRequests.back().folder, savedFolder);

    dialogs.openAnswers.push_back(openedFolder + "/stern.pmo");
    form.Oeffnen1->trigger();
    QCOMPARE(form.pumoliste.count(), std::size_t { 1 });
    // The other direction: a file chosen for opening moves the save dialog as well. Cancelling
    // this request must leave the folder alone, as the next open request shows.
    form.Speichern1->trigger();
    QCOMPARE(dialogs.saveRequests.back().folder, openedFolder);
    form.Oeffnen1->trigger();
    QCOMPARE(dialogs.openRequests.back().folder, openedFolder);
    QCOMPARE(dialogs.openRequests.back().filter, kFilter);
    QCOMPARE(dialogs.saveRequests.back().filter, kFilter);
}

void TestFilesInput::noFileDialogLivesWhileNoneIsShown()
{
    // The real dialogs: a hidden QFileDialog would keep watching its folder.
    TForm1 form;
    form.show();
    QCoreApplication::processEvents();
    QCOMPARE(livingObjects<QFileDialog>(), 0);
    QCOMPARE(livingObjects<QFileSystemModel>(), 0);
    QCOMPARE(livingObjects<QFileSystemWatcher>(), 0);

    int whileShown = 0;
    whenDialogShows([&](QFileDialog&) { whileShown = livingObjects<QFileDialog>(); });
    form.Oeffnen1->trigger();
    QCOMPARE(whileShown, 1);
    // The added 10 tells the two dialogs apart. Without it, the 1 left over from the open dialog
    // would pass even if the save dialog had never been checked.
    whenDialogShows([&](QFileDialog&) { whileShown = livingObjects<QFileDialog>() + 10; });
    form.Speichern1->trigger();
    QCOMPARE(whileShown, 11);

    // Carries out deletions still waiting from deleteLater, which would otherwise be counted as
    // living objects.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(livingObjects<QFileDialog>(), 0);
    QCOMPARE(livingObjects<QFileSystemModel>(), 0);
    QCOMPARE(livingObjects<QFileSystemWatcher>(), 0);
    QCOMPARE(form.pumoliste.count(), std::size_t { 0 });
}

void TestFilesInput::queuedWheelNotchesDrawOnce()
{
    Fixture f;
    TForm1& form = *f.form;
    QSignalSpy drawn(&form, &TForm1::pictureDrawn);
    // Thirty notches come in while the window is busy; each turns the view 1 degree about z.
    for (int i = 0; i < 30; ++i)
        QCoreApplication::postEvent(form.ScrollBar3, wheelNotch(form.ScrollBar3));
    // Waiting runs the event loop, which now delivers all thirty notches. The steps must add up to
    // 30 degrees with a single redraw.
    QTRY_COMPARE(form.ScrollBar3->value(), 30);
    QCOMPARE(form.winkel_z, 30.0);
    QCOMPARE(drawn.count(), 1);
    // Turned 30 degrees about z: the heading points right and down on the picture.
    const double c = std::cos(rad(30));
    const double s = std::sin(rad(30));
    // In numbers, the heading goes from (1, 0, 0) to about (0.866, -0.5, 0), while the axis of the
    // turn, oben, stays as it was.
    QVERIFY(near(form.pumo.richtung, c, -s, 0));
    QVERIFY(near(form.pumo.links, s, c, 0));
    QVERIFY(near(form.pumo.oben, 0, 0, 1));
}

void TestFilesInput::queuedStepsOfTwoBarsKeepTheirOrder()
{
    Fixture f;
    TForm1& form = *f.form;
    QSignalSpy drawn(&form, &TForm1::pictureDrawn);
    for (int i = 0; i < 3; ++i)
        QCoreApplication::postEvent(form.ScrollBar2, wheelNotch(form.ScrollBar2));
    for (int i = 0; i < 2; ++i)
        QCoreApplication::postEvent(form.ScrollBar3, wheelNotch(form.ScrollBar3));
    // The events of ScrollBar3 were posted last, so once it reads 2 those of ScrollBar2 have been
    // handled too.
    QTRY_COMPARE(form.ScrollBar3->value(), 2);
    QCOMPARE(form.ScrollBar2->value(), 3);
    // Steps are merged only within one bar: three notches and two notches give one picture each.
    QCOMPARE(drawn.count(), 2);
    // First 3 degrees about x, then 2 about z (the other order would tilt the heading in z).
    const double ca = std::cos(rad(3));
    const double sa = std::sin(rad(3));
    const double cb = std::cos(rad(2));
    const double sb = std::sin(rad(2));
    // The turn about x leaves the heading (1, 0, 0) alone and takes links to (0, ca, sa) and oben
    // to (0, -sa, ca). The turn about z then mixes only x and y, so the z parts 0, sa and ca
    // survive.
    QVERIFY(near(form.pumo.richtung, cb, -sb, 0));
    QVERIFY(near(form.pumo.links, ca * sb, ca * cb, sa));
    QVERIFY(near(form.pumo.oben, -sa * sb, -sa * cb, ca));
}

void TestFilesInput::loneWheelNotchKeepsItsTwoRedraws()
{
    Fixture f;
    TForm1& form = *f.form;
    QSignalSpy drawn(&form, &TForm1::pictureDrawn);
    // sendEvent handles the notch before it returns and leaves the event with the caller, hence
    // the owning pointer and no waiting afterwards.
    std::unique_ptr<QWheelEvent> notch(wheelNotch(form.ScrollBar1));
    QApplication::sendEvent(form.ScrollBar1, notch.get());
    // The step, then the end of the step with the position unchanged.
    QCOMPARE(drawn.count(), 2);
    // Only the size of the step is fixed here, not its direction; the next line ties the angle to
    // whichever sign the bar took.
    QCOMPARE(std::abs(form.ScrollBar1->value()), 1);
    QCOMPARE(form.winkel_y, double(form.ScrollBar1->value()));
}

void TestFilesInput::commandLineFilesOpenAtStart()
{
    QTemporaryDir tmp;
    writeRecords(tmp.filePath("stern.pmo"), { kStar1, kStar2, kStar1 });
    writeRecords(tmp.filePath("haus.PMO"), { kStar2 });
    const QString previous = QDir::currentPath();
    // Lets the bare name "stern.pmo" be found from the working folder, as when the program is
    // started from a shell. The second file is given by its full path and with a capital ending.
    QVERIFY(QDir::setCurrent(tmp.path()));

    Fixture f;
    TForm1& form = *f.form;
    // Moves the view away from its start, so that the reset checked below has something to undo.
    form.ScrollBar2->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    form.openCommandFiles({ "stern.pmo", tmp.filePath("haus.PMO") });
    // Put back before the first check on the window, because a failing check leaves the function
    // and later tests would then start in the temporary folder.
    QVERIFY(QDir::setCurrent(previous));

    QVERIFY(f.dialogs->messages.empty());
    // The files are joined in the order given: three records from the first, one from the second.
    // The list then carries the name of the last one.
    QCOMPARE(commandColumn(form), (QStringList { "vw 80", "re 144", "vw 80", "re 144" }));
    QCOMPARE(form.pumoliste.dateiname, QFile::encodeName(tmp.filePath("haus.PMO")).toStdString());
    // As after "Öffnen": the view is back at its start.
    QCOMPARE(form.ScrollBar2->value(), 0);
    QVERIFY(near(form.pumo.oben, 0, 0, 1));
    // With the view reset, the first "vw 80" runs to the right from x = 189; 40 further on is its
    // middle, so x = 229 has to be red.
    QCOMPARE(form.pumoliste.Canvas().Pixel(189 + 40, 218), clRed);

    Fixture none;
    none.form->openCommandFiles({});
    QVERIFY(none.dialogs->messages.empty());
    QCOMPARE(none.form->pumoliste.count(), std::size_t { 0 });
}

void TestFilesInput::commandLineFileIsCheckedAsByOpening()
{
    QTemporaryDir tmp;
    QFile odd(tmp.filePath("kaputt.pmo"));
    QVERIFY(odd.open(QIODevice::WriteOnly));
    odd.write("not a command file");
    odd.close();
    Fixture f;
    TForm1& form = *f.form;
    // One file is missing and one holds no records. Each gets its own message, so a failure on the
    // first does not stop the second from being tried.
    form.openCommandFiles({ tmp.filePath("fehlt.pmo"), odd.fileName() });
    QCOMPARE(f.dialogs->messages.size(), std::size_t { 2 });
    for (const ShownMessage& message : f.dialogs->messages) {
        QCOMPARE(message.caption, QStringLiteral("Fehler"));
        QCOMPARE(message.text, QStringLiteral("Datei nicht vorhanden oder falsches Dateiformat!"));
    }
    QCOMPARE(form.fehler, 3);
    QCOMPARE(form.pumoliste.count(), std::size_t { 0 });
}

void TestFilesInput::desktopEntryPassesTheFile()
{
    QFile entry(QStringLiteral(DESKTOP_ENTRY));
    QVERIFY(entry.open(QIODevice::ReadOnly | QIODevice::Text));
    QStringList exec;
    // Collects every Exec line, so a second one would fail the comparison as well. 5 is the length
    // of "Exec=", and %f is the desktop standard's placeholder for a single file.
    for (const QByteArray& line : entry.readAll().split('\n'))
        if (line.startsWith("Exec="))
            exec << QString::fromUtf8(line.mid(5));
    QCOMPARE(exec, QStringList { "Vezodoziri3 %f" });
}

void TestFilesInput::droppedCommandFileOpens()
{
    QTemporaryDir tmp;
    writeRecords(tmp.filePath("stern.pmo"), { kStar1, kStar2 });
    Fixture f;
    TForm1& form = *f.form;
    form.Button1Click(); // vw 100 stays first
    QMimeData data;
    data.setUrls({ QUrl::fromLocalFile(tmp.filePath("stern.pmo")) });
    const QPoint at(300, 200);
    // The enter event comes first and must be accepted, since Qt delivers a drop to the widget
    // that took the enter. Both events only point to the mime data, which therefore has to outlive
    // them.
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&form, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&form, &drop);
    QVERIFY(drop.isAccepted());
    // A drop appends to the commands already there, just as opening a second file does.
    QCOMPARE(commandColumn(form), (QStringList { "vw 100", "vw 80", "re 144" }));
    QVERIFY(f.dialogs->messages.empty());
}

void TestFilesInput::droppedOtherFilesAreRefused()
{
    QTemporaryDir tmp;
    QFile text(tmp.filePath("brief.txt"));
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.close();
    Fixture f;
    TForm1& form = *f.form;
    QMimeData data;
    // Each address is wrong in one respect only: the first is a local file with another ending,
    // the second has the right ending but is not a local file.
    data.setUrls({ QUrl::fromLocalFile(text.fileName()), QUrl("https://example.org/a.pmo") });
    QDragEnterEvent enter(QPoint(300, 200), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // Starts out as refused, so the event can end up accepted only if something in the window
    // accepts it.
    enter.setAccepted(false);
    QApplication::sendEvent(&form, &enter);
    QVERIFY(!enter.isAccepted());
    QDropEvent drop(QPoint(300, 200), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&form, &drop);
    QCOMPARE(form.pumoliste.count(), std::size_t { 0 });
    QVERIFY(f.dialogs->messages.empty());
}

// A backup that a crashed save left beside the file: opening goes on, an information box says
// once where the earlier content is kept now (under a dated name), and saving is not blocked.
void TestFilesInput::anInterruptedSaveIsToldOnceAndBlocksNothing()
{
    QTemporaryDir tmp;
    const QString path = tmp.filePath("stern.pmo");
    writeRecords(path, { kStar1, kStar2 });
    const QString backup = tmp.filePath(".stern.pmo.zozazurozi-sicherung");
    QFile earlier(backup);
    QVERIFY(earlier.open(QIODevice::WriteOnly));
    // The content is no valid set of commands on purpose of the comparison alone: it has to come
    // back byte for byte and must not show up in the grid.
    const QByteArray earlierBytes(24, '\1');
    earlier.write(earlierBytes);
    earlier.close();

    Fixture f;
    TForm1& form = *f.form;
    f.dialogs->openAnswers.push_back(path);
    form.Oeffnen1->trigger();
    QCOMPARE(commandColumn(form), (QStringList { "vw 80", "re 144" }));
    QCOMPARE(f.dialogs->messages.size(), std::size_t { 1 });
    // A copy, so it stays valid when later steps touch the list of messages.
    const ShownMessage told = f.dialogs->messages.front();
    QCOMPARE(told.caption, QStringLiteral("Information"));
    QCOMPARE(told.icon, QMessageBox::Information);
    // Ends with the backup's name, a hyphen and "20", the first digits of the year; the rest of
    // the date changes with each run and cannot be compared.
    const QString start = QStringLiteral("Eine Speicherung von %1 wurde unterbrochen; der frühere "
                                         "Inhalt steht in %2-20")
                              .arg(path, backup);
    QVERIFY2(told.text.startsWith(start), qPrintable(told.text));
    // Cuts the new file name out of the message. Going back from the end of the fixed part by the
    // 3 characters of "-20" and the length of the backup's name lands on the name's first
    // character; the name must therefore be the last thing in the text.
    QFile kept(told.text.mid(start.size() - backup.size() - 3));
    QVERIFY2(kept.open(QIODevice::ReadOnly), qPrintable(kept.fileName()));
    QCOMPARE(kept.readAll(), earlierBytes);
    // The backup was moved and not copied. With the old name gone, the next opening finds nothing
    // left to report.
    QVERIFY(!QFile::exists(backup));

    // Saving under that name and opening it again say nothing more.
    f.dialogs->saveAnswers.push_back(path);
    form.Speichern1->trigger();
    f.dialogs->openAnswers.push_back(path);
    form.Oeffnen1->trigger();
    // Still the one message from the first opening, and the file with the earlier content has
    // outlived the new save.
    QCOMPARE(f.dialogs->messages.size(), std::size_t { 1 });
    QVERIFY(kept.exists());
}

// Supplies main() with the application object that initTestCase uses through qApp. The moc file is
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestFilesInput)
#include "test_files_input.moc"
