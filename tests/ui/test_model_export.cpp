// "3D-Modell speichern" off the window's thread: the options asked, a progress dialog with
// "Abbrechen", a cancel or a closed window that leave no file and no older file changed, and the
// options remembered for the next start.
#include "FakeDialogs.h"
#include "WindowFixture.h"

#include "tests/support/TempDir.h"
#include "ui/ModelExportJobSeam.h"
#include "ui/ModelOptionsDialog.h"
#include "ui/Vezodoziri3_U.h"

#include <QApplication>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QProgressDialog>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <thread>

namespace {

// The fake dialogs, answering the options dialog too.
class ModelDialogs : public FakeDialogs
{
public:
    std::optional<TubeSettings> options = TubeSettings {};
    int optionDialogs = 0;

    // A file saved before is replaced: these tests are about what the model's work leaves.
    ModelDialogs() { questionAnswers.assign(8, true); }

    std::optional<TubeSettings> chooseModelOptions(QWidget*) override
    {
        ++optionDialogs;
        return options;
    }
};

struct Fixture
{
    ModelDialogs* dialogs = nullptr;
    std::unique_ptr<TForm1> form;

    Fixture()
    {
        auto fake = std::make_unique<ModelDialogs>();
        dialogs = fake.get();
        form = std::make_unique<TForm1>(std::move(fake));
        form->show();
    }
};

// Three pentagrams in three planes: a drawing in space that takes a moment to model.
void drawSpaceStar(TForm1& form, int planes = 3)
{
    for (int plane = 0; plane < planes; ++plane) {
        for (int ray = 0; ray < 5; ++ray) {
            form.pumoliste.anfuegen({ 1, 120, clRed, true });
            form.pumoliste.anfuegen({ 3, 144, clRed, true });
        }
        form.pumoliste.anfuegen({ 7, 60, clRed, true });
    }
    form.TabAusgabe(form.StringGrid1);
}

std::string contentOf(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

// Runs what once the save has started: from the first round of the events that the save lets
// the window go on with, before its model can be written. Bound to the window, so that it never
// outlives it.
void whileSaving(TForm1& form, const std::function<void()>& what)
{
    QTimer::singleShot(0, &form, what);
}

QProgressDialog* progressOf(TForm1& form)
{
    return form.findChild<QProgressDialog*>(QStringLiteral("ModelProgress"));
}

// Counts the paint events of a widget.
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(QWidget* widget)
        : widget_(widget)
    {
        widget->installEventFilter(this);
    }
    ~PaintCounter() override { widget_->removeEventFilter(this); }

    int count = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == widget_ && event->type() == QEvent::Paint) {
            ++count;
        }
        return false;
    }

private:
    QWidget* widget_;
};

// Long enough for a dialog to show and a window to repaint on a loaded machine; a test that
// works waits far less.
constexpr int kPatience = 30000;

} // namespace

TEST(ModelExport, TheProgressIsSeenWhileALongBuildRunsAndAbbrechenLeavesNoFile)
{
    TempDir dir;
    Fixture f;
    drawSpaceStar(*f.form);
    const std::string path = dir.file("stern.stl");
    f.dialogs->saveAnswers.push_back(QString::fromStdString(path));
    // A build that runs until it is cancelled, with a way out should the test fail to cancel.
    std::atomic<bool> building { false };
    const ModelExportJobSeam slow([&building](const PrintStrokes&, const TubeSettings&, bool,
                                              const SolidControl* control) -> PrintModel {
        building = true;
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        while (!control->cancel->load() && std::chrono::steady_clock::now() < giveUp) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        building = false;
        throw SolidCancelled();
    });
    bool seen = false, seenWhileBuilding = false, repainted = false;
    PaintCounter paints(f.form.get());
    whileSaving(*f.form, [&] {
        QProgressDialog* progress = progressOf(*f.form);
        ASSERT_NE(progress, nullptr);
        seen = QTest::qWaitFor([progress] { return progress->isVisible(); }, kPatience);
        seenWhileBuilding = seen && building;
        // The window's own events are handled meanwhile: it repaints.
        const int before = paints.count;
        f.form->update();
        repainted = QTest::qWaitFor([&] { return paints.count > before; }, kPatience);
        QPushButton* button = progress->findChild<QPushButton*>();
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(), QStringLiteral("Abbrechen"));
        button->click();
    });
    f.form->Modellspeichern1->trigger();
    EXPECT_TRUE(seen);
    EXPECT_TRUE(seenWhileBuilding);
    EXPECT_TRUE(repainted);
    EXPECT_FALSE(building);
    EXPECT_EQ(progressOf(*f.form), nullptr);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(path)));
    EXPECT_TRUE(f.dialogs->messages.empty());
}

TEST(ModelExport, CancellingLeavesNoFileAndTheOlderOneAsItWas)
{
    TempDir dir;
    for (const bool older : { false, true }) {
        SCOPED_TRACE(older ? "an older file" : "no file");
        Fixture f;
        drawSpaceStar(*f.form);
        const std::string path = dir.file("stern.stl");
        if (older) {
            QFile file(QString::fromStdString(path));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("old content");
        }
        f.dialogs->saveAnswers.push_back(QString::fromStdString(path));
        bool sawProgress = false;
        whileSaving(*f.form, [&] {
            QProgressDialog* progress = progressOf(*f.form);
            ASSERT_NE(progress, nullptr);
            sawProgress = true;
            EXPECT_EQ(progress->windowModality(), Qt::WindowModal);
            QPushButton* button = progress->findChild<QPushButton*>();
            ASSERT_NE(button, nullptr);
            EXPECT_EQ(button->text(), QStringLiteral("Abbrechen"));
            button->click();
        });
        f.form->Modellspeichern1->trigger();
        EXPECT_TRUE(sawProgress);
        EXPECT_EQ(progressOf(*f.form), nullptr);
        EXPECT_TRUE(contentOf(path) == (older ? "old content" : ""));
        EXPECT_EQ(QFile::exists(QString::fromStdString(path)), older);
        EXPECT_TRUE(f.dialogs->messages.empty());
        // The window goes on: the next save writes its model.
        f.dialogs->saveAnswers.push_back(QString::fromStdString(path));
        f.form->Modellspeichern1->trigger();
        EXPECT_EQ(contentOf(path).substr(0, 10), "Zozazurozi");
        ASSERT_EQ(f.dialogs->messages.size(), 1u);
        EXPECT_TRUE(f.dialogs->messages[0].text.contains(QStringLiteral("ist gespeichert")));
    }
}

TEST(ModelExport, TheProgressShowsWithinHalfASecondWhileTheWindowGoesOn)
{
    TempDir dir;
    Fixture f;
    drawSpaceStar(*f.form);
    const std::string path = dir.file("stern.3mf");
    f.dialogs->saveAnswers.push_back(QString::fromStdString(path));
    // Thin tubes: many samples, so the work outlasts the dialog's delay.
    TubeSettings thin;
    thin.tube = 0.4;
    f.dialogs->options = thin;
    bool shown = false;
    whileSaving(*f.form, [&] {
        QProgressDialog* progress = progressOf(*f.form);
        ASSERT_NE(progress, nullptr);
        EXPECT_LE(progress->minimumDuration(), 500);
        // The window's own events are handled meanwhile: it repaints.
        f.form->update();
        QApplication::processEvents();
        progress->findChild<QPushButton*>()->click();
        shown = true;
    });
    f.form->Modellspeichern1->trigger();
    EXPECT_TRUE(shown);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(path)));
}

TEST(ModelExport, ClosingTheWindowCancelsAndThenCloses)
{
    TempDir dir;
    Fixture f;
    drawSpaceStar(*f.form);
    const std::string path = dir.file("stern.stl");
    f.dialogs->saveAnswers.push_back(QString::fromStdString(path));
    whileSaving(*f.form, [&] { f.form->close(); });
    f.form->Modellspeichern1->trigger();
    EXPECT_FALSE(QFile::exists(QString::fromStdString(path)));
    // The close that had to wait comes once the work has stopped.
    for (int i = 0; i < 100 && f.form->isVisible(); ++i) {
        QApplication::processEvents();
    }
    EXPECT_FALSE(f.form->isVisible());
}

TEST(ModelExport, TheOptionsShapeTheModelAndACancelledChoiceWritesNothing)
{
    TempDir dir;
    Fixture f;
    // A square of 100 units: 25 mm at the default scale, 2 mm tubes.
    for (int i = 0; i < 4; ++i) {
        f.form->pumoliste.anfuegen({ 1, 100, clBlack, true });
        f.form->pumoliste.anfuegen({ 3, 90, clBlack, true });
    }
    const std::string path = dir.file("quadrat.stl");
    f.dialogs->options = std::nullopt;
    f.dialogs->saveAnswers.push_back(QString::fromStdString(path));
    f.form->Modellspeichern1->trigger();
    EXPECT_EQ(f.dialogs->optionDialogs, 1);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(path)));

    TubeSettings chosen;
    chosen.tube = 4;
    chosen.fixedScale = true;
    chosen.scale = 0.5; // 50 mm and the tube: 54 mm
    f.dialogs->options = chosen;
    f.dialogs->saveAnswers.push_back(QString::fromStdString(path));
    f.form->Modellspeichern1->trigger();
    ASSERT_EQ(f.dialogs->messages.size(), 1u);
    const QString text = f.dialogs->messages[0].text;
    EXPECT_TRUE(text.contains(QStringLiteral("54 × 54 × 3"))) << text.toStdString();
    // Flat, so nothing about turning; no warning of a thin model.
    EXPECT_FALSE(text.contains(QStringLiteral("gedreht"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Achtung"))) << text.toStdString();
}

TEST(ModelExport, FlatIsSaidOnlyOfAFlatModel)
{
    TempDir dir;
    struct Case
    {
        const char* name;
        bool space;
        const char* said;
        const char* notSaid;
    };
    const Case cases[] = {
        { "a tilted square lies flat", false, "flach", "niedrig" },
        { "a star in space is not said to lie flat", true, nullptr, "flach" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        if (c.space) {
            drawSpaceStar(*f.form);
        } else {
            f.form->pumoliste.anfuegen({ 6, 37, clBlack, true });
            for (int i = 0; i < 4; ++i) {
                f.form->pumoliste.anfuegen({ 1, 100, clBlack, true });
                f.form->pumoliste.anfuegen({ 3, 90, clBlack, true });
            }
        }
        TubeSettings thick;
        thick.tube = 4;
        f.dialogs->options = thick;
        f.dialogs->saveAnswers.push_back(QString::fromStdString(dir.file("m.stl")));
        f.form->Modellspeichern1->trigger();
        ASSERT_EQ(f.dialogs->messages.size(), 1u);
        const QString text = f.dialogs->messages[0].text;
        if (c.said != nullptr) {
            EXPECT_TRUE(text.contains(QString::fromLatin1(c.said))) << text.toStdString();
        }
        EXPECT_FALSE(text.contains(QString::fromLatin1(c.notSaid))) << text.toStdString();
    }
}

// The hint names the default scale in the same number format as the boxes beside it.
TEST(ModelExport, TheOptionsDialogWritesItsNumbersInOneFormat)
{
    struct Case
    {
        QLocale::Language language;
        const char* tube;
        const char* hint;
    };
    const QLocale before;
    for (const Case c : { Case { QLocale::German, "2,0 mm", "mit 0,25 mm je Einheit" },
                          Case { QLocale::English, "2.0 mm", "mit 0.25 mm je Einheit" } }) {
        QLocale::setDefault(QLocale(c.language));
        const ModelOptionsDialog dialog(TubeSettings {});
        EXPECT_EQ(dialog.findChild<QDoubleSpinBox*>(QStringLiteral("Roehre"))->text(),
                  QString::fromUtf8(c.tube));
        const QString hint = dialog.findChild<QLabel*>(QStringLiteral("MassstabHinweis"))->text();
        EXPECT_TRUE(hint.contains(QString::fromUtf8(c.hint))) << hint.toStdString();
    }
    QLocale::setDefault(before);
}

TEST(ModelExport, TheOptionsAreRememberedBetweenStarts)
{
    TempDir dir;
    const QString file = QString::fromStdString(dir.file("settings.ini"));
    {
        QSettings store(file, QSettings::IniFormat);
        const TubeSettings first = ModelOptionsDialog::remembered(store);
        EXPECT_EQ(first.tube, 2);
        EXPECT_EQ(first.bed, (std::array<double, 3> { 180, 180, 180 }));
        EXPECT_FALSE(first.fixedScale);

        ModelOptionsDialog dialog(first);
        dialog.findChild<QDoubleSpinBox*>(QStringLiteral("Roehre"))->setValue(3.5);
        dialog.findChild<QDoubleSpinBox*>(QStringLiteral("Breite"))->setValue(250);
        dialog.findChild<QDoubleSpinBox*>(QStringLiteral("Tiefe"))->setValue(210);
        dialog.findChild<QDoubleSpinBox*>(QStringLiteral("Hoehe"))->setValue(200);
        dialog.findChild<QCheckBox*>(QStringLiteral("FesterMassstab"))->setChecked(true);
        dialog.findChild<QDoubleSpinBox*>(QStringLiteral("Massstab"))->setValue(0.1);
        ModelOptionsDialog::remember(store, dialog.settings());
    }
    QSettings again(file, QSettings::IniFormat);
    const TubeSettings next = ModelOptionsDialog::remembered(again);
    EXPECT_EQ(next.tube, 3.5);
    EXPECT_EQ(next.bed, (std::array<double, 3> { 250, 210, 200 }));
    EXPECT_TRUE(next.fixedScale);
    EXPECT_EQ(next.scale, 0.1);
    // What a damaged file holds is not taken.
    again.setValue(QStringLiteral("3D-Modell/Roehre"), QStringLiteral("viel"));
    again.setValue(QStringLiteral("3D-Modell/Breite"), -5);
    EXPECT_EQ(ModelOptionsDialog::remembered(again).tube, 2);
    EXPECT_EQ(ModelOptionsDialog::remembered(again).bed[0], 180);
}

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("XDG_STATE_HOME", TEST_STATE_HOME);
    QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
