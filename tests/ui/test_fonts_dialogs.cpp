// The window's font everywhere and legible at 11 pixels; Qt's file dialogs large enough for
// their columns, with German type names and dates. Run under an English system locale, so that
// nothing German comes from the system.

#include "ui/QtDialogs.h"
#include "ui/Vezodoziri3_U.h"

#include "FakeDialogs.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFontInfo>
#include <QHeaderView>
#include <QImage>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QTreeView>

#include <functional>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

// Each call gives a new window that owns its own fake dialogs, so a test never sees texts or
// settings left by another window.
std::unique_ptr<TForm1> newWindow()
{
    return std::make_unique<TForm1>(std::make_unique<FakeDialogs>());
}

// The family is compared as QFontInfo resolves it, which shows the face really in use even when a
// requested one is not installed. The pixel size comes from the request and is -1 for a font set
// in points, so such a font does not match one set to 11 pixels.
bool sameFace(const QFont& a, const QFont& b)
{
    return QFontInfo(a).family() == QFontInfo(b).family() && a.pixelSize() == b.pixelSize()
        && a.hintingPreference() == b.hintingPreference();
}

// Runs inspect on the modal window that the next call opens, then closes that window.
void onNextModal(const std::function<void(QWidget*)>& inspect)
{
    // The timer fires only when an event loop runs, which here is the loop of the modal call that
    // follows. So this function must be called before the call that blocks, and whatever inspect
    // captures by reference must live until that call has returned.
    QTimer::singleShot(0, [inspect] {
        QWidget* modal = nullptr;
        // The window may not be active yet when the timer fires, so it is polled for up to five
        // seconds; the assignment inside the condition keeps the pointer found.
        QTest::qWaitFor([&modal] { return (modal = QApplication::activeModalWidget()) != nullptr; },
                        5000);
        if (modal == nullptr)
            return;
        inspect(modal);
        // Rejecting ends the dialog's own loop, without which the blocking call would never return
        // to the test.
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
    });
}

// Dark columns of a text drawn black on white at 1:1: the runs of pixel columns that hold a
// pixel darker than half, as the eye tells strokes apart.
int strokeRuns(const QFont& font, const QString& text)
{
    QImage image(60, 20, QImage::Format_Grayscale8);
    image.fill(255);
    {
        // The inner block ends the painter before the image is read.
        QPainter painter(&image);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(4, 15, text);
    }
    // A run is counted at its first dark column. Columns light, dark, dark, light, dark give 2; if
    // the light one between two strokes were smeared to darker than half, they would merge into 1.
    int runs = 0;
    bool inRun = false;
    for (int x = 0; x < image.width(); ++x) {
        bool dark = false;
        for (int y = 0; y < image.height(); ++y)
            dark = dark || qGray(image.pixel(x, y)) < 128;
        if (dark && !inRun)
            ++runs;
        inRun = dark;
    }
    return runs;
}

// Access and change time are both set in whole seconds. A failing QVERIFY returns from this helper
// only, so the calling test runs on with the failure recorded.
void setChangedTime(const QString& path, const QDateTime& when)
{
    const struct timespec times[2]
        = { { when.toSecsSinceEpoch(), 0 }, { when.toSecsSinceEpoch(), 0 } };
    QVERIFY(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0);
}

} // namespace

// Each test builds its own window, and the dialogs are examined from a timer while the call that
// opened them is still waiting.
class TestFontsDialogs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void captionsStayLegibleAtElevenPixels_data();
    void captionsStayLegibleAtElevenPixels();
    void menusBoxesAndTooltipsUseTheWindowFont();
    void fileDialogShowsGermanDetailsInWholeColumns();
};

void TestFontsDialogs::initTestCase()
{
    // Only Qt's own dialogs are made of widgets that the tests can find and measure; a native one
    // would offer no tree view.
    QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    // A failure here stops the whole run, since Qt Test calls no test function after a failed
    // initTestCase.
    QCOMPARE(QLocale::system().language(), QLocale::English);
}

void TestFontsDialogs::captionsStayLegibleAtElevenPixels_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("strokes");
    // Counted by hand: every upright stroke stands apart from the next.
    QTest::newRow("li") << "li" << 2;
    // The arch of the n darkens the columns between its stems, so n counts as one run, followed by
    // l and i.
    QTest::newRow("nli") << "nli" << 3;
    // The 9 is one closed shape and adds a single run to those of l and i.
    QTest::newRow("li 90 cell") << "li 9" << 3;
    QTest::newRow("ll") << "ll" << 2;
}

void TestFontsDialogs::captionsStayLegibleAtElevenPixels()
{
    QFETCH(QString, text);
    QFETCH(int, strokes);
    auto form = newWindow();
    // The size is checked first, so that a wrong stroke count below cannot stem from another size.
    QCOMPARE(form->font().pixelSize(), 11);
    QCOMPARE(strokeRuns(form->font(), text), strokes);
}

void TestFontsDialogs::menusBoxesAndTooltipsUseTheWindowFont()
{
    auto form = newWindow();
    form->show();
    const QFont font = form->font();
    QVERIFY(sameFace(QApplication::font(), font));
    QVERIFY(sameFace(form->Datei1->font(), font));
    QVERIFY(sameFace(form->Bearbeiten1->font(), font));
    // QToolTip keeps a font of its own apart from the application's, so it needs its own check.
    QVERIFY(sameFace(QToolTip::font(), font));

    QtDialogs dialogs;
    QFont boxFont;
    // The font is copied out while the box is open, because the box need not outlive the call that
    // shows it.
    onNextModal([&boxFont](QWidget* box) { boxFont = box->font(); });
    dialogs.showMessage(form.get(), QStringLiteral("Fehler"),
                        QStringLiteral("Allgemeiner Eingabefehler!"), QMessageBox::Critical);
    QVERIFY(sameFace(boxFont, font));
}

void TestFontsDialogs::fileDialogShowsGermanDetailsInWholeColumns()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("Unterordner")));
    const QString file = folder.filePath(QStringLiteral("haus.pmo"));
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Closing at the end of the block writes the bytes out before the time is set; a later
        // write would stamp the file anew.
        QCOMPARE(f.write(QByteArray(24 * 128, '\1')), 24 * 128);
    }
    setChangedTime(file, QDateTime(QDate(2024, 3, 5), QTime(14, 7)));
    // A name as pupils give them: the name column must show it whole beside the others.
    {
        QFile f(folder.filePath(
            QStringLiteral("unser_haus_mit_garten_und_baum_vom_dienstag_nachmittag.pmo")));
        // This file stays empty; it is the third entry that the wait for the view counts.
        QVERIFY(f.open(QIODevice::WriteOnly));
    }

    auto form = newWindow();
    form->show();
    QtDialogs dialogs;
    QFont dialogFont;
    QString fileType;
    QString fileDate;
    QString fileSize;
    QString folderType;
    QStringList headers;
    QStringList cutColumns;
    onNextModal([&](QWidget* modal) {
        dialogFont = modal->font();
        auto* view = modal->findChild<QTreeView*>(QStringLiteral("treeView"));
        // Without a visible detail view the headers stay empty, and their comparison below fails.
        if (view == nullptr || !view->isVisible())
            return;
        const QAbstractItemModel* model = view->model();
        // Qt's file system model reads a folder in the background, so the rows are read only once
        // all three entries are there.
        QTest::qWaitFor([&] { return model->rowCount(view->rootIndex()) == 3; }, 5000);
        for (int row = 0; row < model->rowCount(view->rootIndex()); ++row) {
            const auto text = [&](int column) {
                return model->index(row, column, view->rootIndex()).data().toString();
            };
            if (text(0) == QLatin1String("haus.pmo")) {
                fileSize = text(1);
                fileType = text(2);
                fileDate = text(3);
            } else if (text(0) == QLatin1String("Unterordner")) {
                folderType = text(2);
            }
        }
        // Pending layout and resize events are handled before the columns are measured.
        QApplication::processEvents();
        const QHeaderView* header = view->header();
        for (int column = 0; column < header->count(); ++column) {
            headers << model->headerData(column, Qt::Horizontal).toString();
            // A column needs the wider of its cells and its header. The cast is required because
            // QTreeView redeclares sizeHintForColumn as protected.
            const int needed
                = std::max(static_cast<const QAbstractItemView*>(view)->sizeHintForColumn(column),
                           header->sectionSizeHint(column));
            // A wide enough column can still run out of view: one starting at 300 and 120 wide
            // needs a viewport of at least 420 pixels.
            const bool inside
                = header->sectionViewportPosition(column) + header->sectionSize(column)
                <= view->viewport()->width();
            if (header->sectionSize(column) < needed || !inside)
                cutColumns << headers.back();
        }
    });
    const auto chosen = dialogs.openFileName(
        form.get(), { QStringLiteral("Zozazurozi-Dateien (*.pmo)"), folder.path() });
    // The dialog was rejected by the helper, which must come back as no file name at all.
    QVERIFY(!chosen.has_value());
    QVERIFY(sameFace(dialogFont, form->font()));
    QCOMPARE(headers, QStringList({ "Name", "Größe", "Typ", "Änderungsdatum" }));
    QCOMPARE(folderType, QStringLiteral("Ordner"));
    QCOMPARE(fileType, QStringLiteral("Zozazurozi-Befehlsdatei"));
    QCOMPARE(fileDate, QStringLiteral("05.03.24 14:07"));
    // 3072 bytes: a German unit, the system's separator.
    QCOMPARE(fileSize, QStringLiteral("3.00 KiB"));
    QVERIFY2(cutColumns.isEmpty(), qPrintable(cutColumns.join(QLatin1Char(' '))));
    // The program's own numbers keep the system's separator.
    QCOMPARE(form->decimalSeparator(), '.');
    // The German texts of the dialog must not be bought by changing the default locale, which
    // would also turn this point into a comma.
    QCOMPARE(QLocale().decimalPoint(), QStringLiteral("."));
}

QTEST_MAIN(TestFontsDialogs)
#include "test_fonts_dialogs.moc"
