// Export and printing from the window: the files must be those pmo-render makes of the saved
// list, the PNG the very picture "Kopieren" gives, the printed page the picture's lines, and a
// failed or refused export must leave nothing behind.
#include "FakeDialogs.h"
#include "WindowFixture.h"

#include "commands/ColourNames.h"
#include "tests/support/TempDir.h"
#include "tests/tools/PmoRenderProcess.h"
#include "ui/PicturePrint.h"
#include "ui/TColorGrid.h"
#include "ui/Vezodoziri3_U.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

namespace {

struct Fixture : WindowFixture
{
    Fixture()
        : WindowFixture(std::nullopt, false)
    {
    }
};

// A star of five points in three colours, a gap, and a climb out of the picture's plane: enough
// that a wrong view, colour, pen state or glyph shows in every output.
const std::vector<tbefehl> kDrawing = {
    { 1, 120, clRed, true },   { 3, 144, clRed, true },   { 1, 120, clBlue, true },
    { 3, 144, clBlue, true },  { 1, 120, clGreen, true }, { 3, 144, clGreen, true },
    { 1, 120, clRed, true },   { 3, 144, clRed, true },   { 1, 120, clBlue, true },
    { 2, 40, clBlack, false }, { 6, 60, clBlack, true },  { 1, 70, clPurple, true },
};

void draw(TForm1& form, const std::vector<tbefehl>& records)
{
    for (const tbefehl& b : records)
        form.pumoliste.anfuegen(b);
    form.TabAusgabe(form.StringGrid1);
    form.Zeichnen(0, 0, 0);
}

// Turns the view with the three scroll bars' handlers, x first, as a pupil would drag them.
void turnView(TForm1& form, int x, int y, int z)
{
    form.ScrollBar2Scroll(x);
    form.ScrollBar1Scroll(y);
    form.ScrollBar3Scroll(z);
}

void setBackground(TForm1& form, int index)
{
    form.ColorGrid1->setBackgroundIndex(index);
    form.ColorGrid1Change();
}

void hideGlyph(TForm1& form)
{
    form.CheckBox2->setChecked(false);
    form.CheckBox2Click();
}

QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// The scenes every picture export is checked in.
struct Scene
{
    const char* name;
    int viewX, viewY, viewZ;
    int background; // index in the colour grid
    bool glyph;
    QSize grow; // how much larger than at start the window is made
    ViewZoom zoom {};
};

constexpr Scene kScenes[] = {
    { "start view, white, glyph", 0, 0, 0, 15, true, { 0, 0 } },
    { "turned view, yellow, glyph", 30, -45, 60, 11, true, { 0, 0 } },
    { "turned view, black, no glyph", -100, 20, 170, 0, false, { 0, 0 } },
    { "enlarged window, navy", 15, 0, -30, 4, true, { 130, 70 } },
    { "zoomed in and moved", 10, 20, 0, 15, true, { 0, 0 }, { 2.5, 31, -17 } },
};

void setUpScene(Fixture& f, const Scene& scene)
{
    if (!scene.grow.isEmpty()) {
        f.form->resize(f.form->size() + scene.grow);
        QApplication::processEvents();
    }
    draw(*f.form, kDrawing);
    f.form->pumoliste.zoom = scene.zoom;
    turnView(*f.form, scene.viewX, scene.viewY, scene.viewZ);
    setBackground(*f.form, scene.background);
    if (!scene.glyph)
        hideGlyph(*f.form);
}

TEST(ExportPicture, PngEqualsTheClipboardPicturePixelForPixel)
{
    for (const Scene& scene : kScenes) {
        SCOPED_TRACE(scene.name);
        TempDir dir;
        Fixture f;
        setUpScene(f, scene);
        const QImage before
            = QImage(f.form->pumoliste.Width(), f.form->pumoliste.Height(), QImage::Format_RGB32);
        f.form->Kopieren1Click();
        ASSERT_EQ(f.dialogs->clipboard.size(), 1);
        const QImage copied = f.dialogs->clipboard.front().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(copied.size(), before.size());

        // Typed without an extension: the first kind offered, PNG.
        const QString typed = QString::fromStdString(dir.path() + "/bild");
        f.dialogs->saveAnswers.push_back(typed);
        f.form->Bildspeichern1Click();
        EXPECT_TRUE(f.dialogs->messages.empty());
        const QImage saved(typed + ".png", "PNG");
        ASSERT_FALSE(saved.isNull());
        EXPECT_TRUE(saved.convertToFormat(QImage::Format_RGB32) == copied);
        // The screen's picture is what it was.
        f.form->Kopieren1Click();
        EXPECT_TRUE(f.dialogs->clipboard.back().convertToFormat(QImage::Format_RGB32) == copied);
    }
}

TEST(ExportPicture, SvgEqualsPmoRendersSvgOfTheSavedList)
{
    for (const Scene& scene : kScenes) {
        if (scene.zoom.scale != 1)
            continue; // pmo-render draws at full size only
        SCOPED_TRACE(scene.name);
        TempDir dir;
        const QString folder = QString::fromStdString(dir.path());
        Fixture f;
        setUpScene(f, scene);
        f.dialogs->saveAnswers.push_back(folder + "/liste.pmo");
        f.form->Speichern1Click();
        f.dialogs->saveAnswers.push_back(folder + "/bild.SVG");
        f.form->Bildspeichern1Click();
        EXPECT_TRUE(f.dialogs->messages.empty());

        QStringList args {
            "--size",
            QStringLiteral("%1x%2").arg(f.form->pumoliste.Width()).arg(f.form->pumoliste.Height()),
            "--view",
            QStringLiteral("%1,%2,%3").arg(scene.viewX).arg(scene.viewY).arg(scene.viewZ),
            "--background",
            QString::fromStdString(colourName(f.form->pumoliste.hg)),
            folder + "/liste.pmo",
            "-o",
            folder + "/ref.svg"
        };
        if (!scene.glyph)
            args << "--no-glyph";
        const RunResult run = runPmoRender(args);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const QByteArray expected = contentOf(folder + "/ref.svg");
        ASSERT_FALSE(expected.isEmpty());
        EXPECT_EQ(contentOf(folder + "/bild.SVG"), expected);
    }
}

TEST(ExportPicture, FileDialogOffersPngAndSvgAndOpensWhereTheLastFileWasChosen)
{
    TempDir dir;
    const QString folder = QString::fromStdString(dir.path());
    Fixture f;
    draw(*f.form, kDrawing);
    f.dialogs->saveAnswers.push_back(folder + "/liste.pmo");
    f.form->Speichern1Click();
    f.dialogs->saveAnswers.push_back(std::nullopt); // cancelled
    f.form->Bildspeichern1Click();
    ASSERT_EQ(f.dialogs->saveRequests.size(), 2u);
    EXPECT_EQ(f.dialogs->saveRequests[1].filter,
              QStringLiteral("PNG-Bild (*.png);;SVG-Grafik (*.svg)"));
    EXPECT_EQ(f.dialogs->saveRequests[1].folder, QFileInfo(folder).absoluteFilePath());
    EXPECT_EQ(filesIn(folder), QStringList { "liste.pmo" });
    EXPECT_TRUE(f.dialogs->messages.empty());
}

// The model the window saves must be the one pmo-render makes of the saved list with its
// defaults; the size shown is read back from the file here without the program's reader.
struct Extent
{
    double x, y, z;
};

std::optional<Extent> stlExtentOf(const QByteArray& stl)
{
    if (stl.size() < 84)
        return std::nullopt;
    std::uint32_t count = 0;
    std::memcpy(&count, stl.constData() + 80, 4);
    if (stl.size() != 84 + 50 * static_cast<qsizetype>(count) || count == 0)
        return std::nullopt;
    float low[3] = { 1e30f, 1e30f, 1e30f };
    float high[3] = { -1e30f, -1e30f, -1e30f };
    for (std::uint32_t i = 0; i < count; ++i)
        for (int corner = 0; corner < 3; ++corner)
            for (int axis = 0; axis < 3; ++axis) {
                float v = 0;
                std::memcpy(&v, stl.constData() + 84 + 50 * i + 12 + 12 * corner + 4 * axis, 4);
                low[axis] = std::min(low[axis], v);
                high[axis] = std::max(high[axis], v);
            }
    return Extent { high[0] - low[0], high[1] - low[1], high[2] - low[2] };
}

std::optional<Extent> objExtentOf(const QByteArray& obj)
{
    double low[3] = { 1e300, 1e300, 1e300 };
    double high[3] = { -1e300, -1e300, -1e300 };
    bool any = false;
    for (const QByteArray& line : obj.split('\n')) {
        if (!line.startsWith("v "))
            continue;
        const QList<QByteArray> parts = line.mid(2).split(' ');
        for (int axis = 0; axis < 3 && axis < parts.size(); ++axis) {
            const double v = parts[axis].toDouble();
            low[axis] = std::min(low[axis], v);
            high[axis] = std::max(high[axis], v);
        }
        any = true;
    }
    if (!any)
        return std::nullopt;
    return Extent { high[0] - low[0], high[1] - low[1], high[2] - low[2] };
}

// The modification time and date of every entry of a ZIP package (3MF), as the local headers
// and the central directory give them (both little-endian, time first).
std::vector<std::pair<std::uint16_t, std::uint16_t>> zipTimes(const QByteArray& zip)
{
    std::vector<std::pair<std::uint16_t, std::uint16_t>> times;
    const auto field = [&zip](qsizetype at) {
        return static_cast<std::uint16_t>(static_cast<unsigned char>(zip[at])
                                          | static_cast<unsigned char>(zip[at + 1]) << 8);
    };
    const auto collect = [&](const QByteArray& signature, qsizetype offset) {
        for (qsizetype at = zip.indexOf(signature); at >= 0; at = zip.indexOf(signature, at + 1))
            if (at + offset + 4 <= zip.size())
                times.emplace_back(field(at + offset), field(at + offset + 2));
    };
    collect(QByteArray("PK\x03\x04", 4), 10); // local header
    collect(QByteArray("PK\x01\x02", 4), 12); // central directory
    return times;
}

QString oneDecimal(double v)
{
    return QString::number(std::round(v * 10) / 10, 'g', 15).replace('.', ',');
}

TEST(ExportModel, StlThreeMfAndObjEqualPmoRendersAndTheSizeIsShownInMillimetres)
{
    struct Case
    {
        const char* name;
        const char* typed; // as typed into the dialog
        const char* saved; // the file that must appear
        const char* format;
    };
    constexpr Case kCases[] = {
        { "stl typed", "modell.stl", "modell.stl", "stl" },
        { "no extension gives stl", "modell", "modell.stl", "stl" },
        { "3mf with a part per colour", "modell.3MF", "modell.3MF", "3mf" },
        { "obj with its materials", "modell.obj", "modell.obj", "obj" },
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const QString folder = QString::fromStdString(dir.path());
        Fixture f;
        f.form->setDecimalSeparator(',');
        draw(*f.form, kDrawing);
        // The model is the drawing's own, whatever the view shows.
        turnView(*f.form, 40, 50, 60);
        f.dialogs->saveAnswers.push_back(folder + "/liste.pmo");
        f.form->Speichern1Click();
        f.dialogs->saveAnswers.push_back(folder + "/" + c.typed);
        f.form->Modellspeichern1Click();
        ASSERT_EQ(f.dialogs->saveRequests.size(), 2u);
        EXPECT_EQ(f.dialogs->saveRequests[1].filter,
                  QStringLiteral("STL-Modell (*.stl);;3MF-Modell (*.3mf);;OBJ-Modell (*.obj)"));

        const RunResult run = runPmoRender(
            { "--format", c.format, folder + "/liste.pmo", "-o", folder + "/ref." + c.format });
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const QByteArray model = contentOf(folder + "/" + c.saved);
        ASSERT_FALSE(model.isEmpty());
        if (std::string(c.format) == "3mf") {
            // Every entry is dated 1 January 1980, 00:00, whenever it is saved: the same
            // drawing gives the same bytes.
            const auto times = zipTimes(model);
            EXPECT_GE(times.size(), 2u);
            for (const auto& [time, date] : times) {
                EXPECT_EQ(time, 0);
                EXPECT_EQ(date, (1 << 5) | 1); // (year - 1980) << 9 | month << 5 | day
            }
            EXPECT_EQ(model, contentOf(folder + "/ref.3mf"));
        } else {
            EXPECT_EQ(model,
                      contentOf(folder + "/ref." + c.format).replace("ref.mtl", "modell.mtl"));
        }
        if (std::string(c.format) == "obj") {
            EXPECT_EQ(contentOf(folder + "/modell.mtl"), contentOf(folder + "/ref.mtl"));
        }

        ASSERT_EQ(f.dialogs->messages.size(), 1u);
        const QString text = f.dialogs->messages[0].text;
        EXPECT_EQ(f.dialogs->messages[0].icon, QMessageBox::Information);
        // A 3MF holds the STL's solid, split by colour: its size is the STL's.
        const bool obj = std::string(c.format) == "obj";
        if (std::string(c.format) == "3mf") {
            ASSERT_EQ(runPmoRender({ folder + "/liste.pmo", "-o", folder + "/ref3.stl" }).exitCode,
                      0);
        }
        const std::optional<Extent> e = obj  ? objExtentOf(model)
            : std::string(c.format) == "3mf" ? stlExtentOf(contentOf(folder + "/ref3.stl"))
                                             : stlExtentOf(model);
        ASSERT_TRUE(e.has_value());
        const QString size = QStringLiteral("%1 × %2 × %3 mm")
                                 .arg(oneDecimal(e->x), oneDecimal(e->y), oneDecimal(e->z));
        EXPECT_TRUE(text.contains(size)) << text.toStdString() << " / " << size.toStdString();
    }
}

TEST(ExportModel, DrawingWithoutALineGivesAMessageAndNoFile)
{
    TempDir dir;
    const QString folder = QString::fromStdString(dir.path());
    Fixture f;
    draw(*f.form, { { 1, 100, clRed, false }, { 3, 90, clRed, true } });
    f.dialogs->saveAnswers.push_back(folder + "/modell.stl");
    f.form->Modellspeichern1Click();
    ASSERT_EQ(f.dialogs->messages.size(), 1u);
    EXPECT_TRUE(f.dialogs->messages[0].text.contains("keine gezeichnete Linie"));
    EXPECT_TRUE(filesIn(folder).isEmpty());
}

// Each command on an empty list: a message that says so, no dialog, no file, no print.
TEST(ExportCommands, EmptyDrawingGivesAClearMessageInsteadOfAFile)
{
    struct Case
    {
        const char* name;
        void (TForm1::*handler)();
        const char* word;
    };
    const Case kCases[] = {
        { "Bild speichern", &TForm1::Bildspeichern1Click, "speichern" },
        { "3D-Modell speichern", &TForm1::Modellspeichern1Click, "speichern" },
        { "Drucken", &TForm1::Drucken1Click, "drucken" },
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const QString folder = QString::fromStdString(dir.path());
        Fixture f;
        f.dialogs->saveAnswers.push_back(folder + "/x.png");
        f.dialogs->printAnswers.push_back(folder + "/x.pdf");
        (f.form.get()->*c.handler)();
        ASSERT_EQ(f.dialogs->messages.size(), 1u);
        EXPECT_TRUE(f.dialogs->messages[0].text.startsWith("Die Zeichnung ist leer"));
        EXPECT_TRUE(f.dialogs->messages[0].text.contains(c.word));
        EXPECT_TRUE(f.dialogs->saveRequests.empty());
        EXPECT_EQ(f.dialogs->printDialogs, 0);
        EXPECT_TRUE(filesIn(folder).isEmpty());
    }
}

// Faults that stop every export: a folder that cannot be written (not for root, whom
// permissions do not stop) and a "folder" that is a plain file (which stops root too).
TEST(ExportCommands, FailedExportShowsTheErrorBoxAndLeavesNothing)
{
    struct Case
    {
        const char* name;
        void (TForm1::*handler)();
        const char* file;
    };
    const Case kCases[] = {
        { "png", &TForm1::Bildspeichern1Click, "bild.png" },
        { "svg", &TForm1::Bildspeichern1Click, "bild.svg" },
        { "stl", &TForm1::Modellspeichern1Click, "modell.stl" },
        { "obj", &TForm1::Modellspeichern1Click, "modell.obj" },
        { "3mf", &TForm1::Modellspeichern1Click, "modell.3mf" },
    };
    for (const bool readOnlyFolder : { true, false }) {
        if (readOnlyFolder && ::geteuid() == 0)
            continue; // root writes into read-only folders; the plain-file fault still runs
        for (const Case& c : kCases) {
            SCOPED_TRACE(std::string(c.name)
                         + (readOnlyFolder ? " read-only folder" : " in a file"));
            TempDir dir;
            const QString root = QString::fromStdString(dir.path());
            QString target;
            QString watched;
            if (readOnlyFolder) {
                watched = root + "/nur-lesen";
                ASSERT_TRUE(QDir(root).mkdir("nur-lesen"));
                ASSERT_TRUE(QFile::setPermissions(watched, QFile::ReadOwner | QFile::ExeOwner));
                target = watched + "/" + c.file;
            } else {
                watched = root;
                QFile plain(root + "/datei");
                ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
                plain.close();
                target = root + "/datei/" + c.file;
            }
            const QStringList before = filesIn(watched);
            Fixture f;
            draw(*f.form, kDrawing);
            f.dialogs->saveAnswers.push_back(target);
            (f.form.get()->*c.handler)();
            ASSERT_EQ(f.dialogs->messages.size(), 1u);
            EXPECT_EQ(f.dialogs->messages[0].icon, QMessageBox::Critical);
            EXPECT_TRUE(f.dialogs->messages[0].text.contains(QFileInfo(target).fileName()))
                << f.dialogs->messages[0].text.toStdString();
            EXPECT_EQ(filesIn(watched), before);
        }
    }
}

// The printed page, rendered by poppler: its dark pixels must lie where the picture's lines
// lie, scaled to the page's printable width, and the caption must stand below them.
TEST(Print, PdfPageShowsThePicturesLinesScaledAndCentred)
{
    const QString pdftoppm = QStandardPaths::findExecutable("pdftoppm");
    if (pdftoppm.isEmpty())
        GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
    TempDir dir;
    const QString folder = QString::fromStdString(dir.path());
    Fixture f;
    draw(*f.form, kDrawing);
    turnView(*f.form, 20, 30, 0);
    hideGlyph(*f.form);
    const tpumoliste& picture = f.form->pumoliste;
    f.form->Kopieren1Click();
    const QImage shownBefore = f.dialogs->clipboard.back();

    f.dialogs->printAnswers.push_back(folder + "/druck.pdf");
    f.form->Drucken1Click();
    ASSERT_TRUE(f.dialogs->messages.empty()) << f.dialogs->messages[0].text.toStdString();
    ASSERT_TRUE(QFileInfo::exists(folder + "/druck.pdf"));
    f.form->Kopieren1Click();
    EXPECT_TRUE(f.dialogs->clipboard.back() == shownBefore);

    constexpr int kDpi = 100;
    QProcess render;
    render.start(pdftoppm,
                 { "-r", QString::number(kDpi), "-png", "-singlefile", folder + "/druck.pdf",
                   folder + "/seite" });
    ASSERT_TRUE(render.waitForFinished(60000));
    ASSERT_EQ(render.exitCode(), 0) << render.readAllStandardError().toStdString();
    const QImage page = QImage(folder + "/seite.png").convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(page.isNull());

    // The printable area is the page less 15 mm on every side; the picture fills its width
    // (the drawing area is taller than wide, the page more so).
    const double margin = 15 / 25.4 * kDpi;
    const double scale = (page.width() - 2 * margin) / picture.Width();
    const auto dark = [](QRgb p) { return qGray(p) < 160; };
    // The picture's lines: its non-background pixels.
    int top = picture.Height();
    for (int y = 0; y < picture.Height() && top == picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x)
            if (shownBefore.pixel(x, y) != shownBefore.pixel(0, 0)) {
                top = y;
                break;
            }
    ASSERT_LT(top, picture.Height());
    int pageTop = page.height();
    for (int y = 0; y < page.height() && pageTop == page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (dark(page.pixel(x, y))) {
                pageTop = y;
                break;
            }
    ASSERT_LT(pageTop, page.height());
    // The picture's top edge on the page, from its topmost line.
    const double pictureTop = pageTop - top * scale;
    const double pictureBottom = pictureTop + picture.Height() * scale;
    // Centred: the space above the picture is at least the margin and about the space below
    // the caption.
    EXPECT_GE(pictureTop, margin - 2);

    // Every dark page pixel inside the picture lies on a line (within a pixel of the picture),
    // and every line pixel of the picture is dark on the page.
    int strays = 0;
    int darkCount = 0;
    for (int y = 0; y < page.height(); ++y) {
        if (y < pictureTop || y >= pictureBottom)
            continue;
        for (int x = 0; x < page.width(); ++x) {
            if (!dark(page.pixel(x, y)))
                continue;
            ++darkCount;
            const int px = static_cast<int>(std::floor((x + 0.5 - margin) / scale));
            const int py = static_cast<int>(std::floor((y + 0.5 - pictureTop) / scale));
            bool nearLine = false;
            for (int dy = -1; dy <= 1 && !nearLine; ++dy)
                for (int dx = -1; dx <= 1 && !nearLine; ++dx) {
                    const QPoint p(px + dx, py + dy);
                    nearLine = shownBefore.rect().contains(p)
                        && shownBefore.pixel(p) != shownBefore.pixel(0, 0);
                }
            strays += nearLine ? 0 : 1;
        }
    }
    EXPECT_GT(darkCount, 200);
    EXPECT_EQ(strays, 0);
    int missing = 0;
    int linePixels = 0;
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x) {
            if (shownBefore.pixel(x, y) == shownBefore.pixel(0, 0))
                continue;
            ++linePixels;
            const int cx = static_cast<int>(margin + (x + 0.5) * scale);
            const int cy = static_cast<int>(pictureTop + (y + 0.5) * scale);
            bool found = false;
            for (int dy = -1; dy <= 1 && !found; ++dy)
                for (int dx = -1; dx <= 1 && !found; ++dx)
                    found = page.rect().contains(cx + dx, cy + dy)
                        && page.pixel(cx + dx, cy + dy) != qRgb(255, 255, 255);
            missing += found ? 0 : 1;
        }
    EXPECT_GT(linePixels, 100);
    EXPECT_EQ(missing, 0);

    // The caption: dark pixels below the picture, within the printable area.
    int captionPixels = 0;
    for (int y = static_cast<int>(pictureBottom) + 2; y < page.height() - margin; ++y)
        for (int x = 0; x < page.width(); ++x)
            captionPixels += dark(page.pixel(x, y)) ? 1 : 0;
    EXPECT_GT(captionPixels, 20);
    const double below = page.height() - pictureBottom;
    EXPECT_NEAR(pictureTop, below, 0.15 * page.height()); // centred, the caption below
}

TEST(Print, CancelledDialogPrintsNothingAndUnwritableFileShowsTheErrorBox)
{
    TempDir dir;
    const QString folder = QString::fromStdString(dir.path());
    Fixture f;
    draw(*f.form, kDrawing);
    f.dialogs->printAnswers.push_back(std::nullopt);
    f.form->Drucken1Click();
    EXPECT_EQ(f.dialogs->printDialogs, 1);
    EXPECT_TRUE(f.dialogs->messages.empty());
    EXPECT_TRUE(filesIn(folder).isEmpty());

    QFile plain(folder + "/datei");
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    f.dialogs->printAnswers.push_back(folder + "/datei/druck.pdf");
    // Through the menu, whose handler shows what ends it in the error box.
    f.form->Drucken1->trigger();
    ASSERT_EQ(f.dialogs->messages.size(), 1u);
    EXPECT_EQ(f.dialogs->messages[0].icon, QMessageBox::Critical);
    EXPECT_EQ(filesIn(folder), QStringList { "datei" });
}

TEST(ExportCommands, AnExistingFileIsReplacedOnlyWhenThePupilSaysSo)
{
    struct Case
    {
        const char* name;
        bool model; // "3D-Modell speichern" instead of "Bild speichern"
        const char* typed;
        QStringList existing; // files there before, each holding "alt"
        QStringList named; // the files the question names, none: no question
        QStringList written; // the files of a replacing export
    };
    const Case kCases[] = {
        { "picture typed with its extension",
          false,
          "bild.png",
          { "bild.png" },
          { "bild.png" },
          { "bild.png" } },
        { "picture typed without extension",
          false,
          "bild",
          { "bild.png" },
          { "bild.png" },
          { "bild.png" } },
        { "svg beside a png of that name", false, "bild.svg", { "bild.png" }, {}, { "bild.svg" } },
        { "model typed without extension",
          true,
          "modell",
          { "modell.stl" },
          { "modell.stl" },
          { "modell.stl" } },
        { "obj whose material file is there",
          true,
          "modell.obj",
          { "modell.mtl" },
          { "modell.mtl" },
          { "modell.obj", "modell.mtl" } },
        { "obj and material file both there",
          true,
          "modell.obj",
          { "modell.obj", "modell.mtl" },
          { "modell.obj", "modell.mtl" },
          { "modell.obj", "modell.mtl" } },
        { "nothing there", true, "neu.3mf", {}, {}, { "neu.3mf" } },
    };
    for (const Case& c : kCases) {
        for (const bool replace : { false, true }) {
            SCOPED_TRACE(std::string(c.name) + (replace ? ", Ersetzen" : ", Abbrechen"));
            TempDir dir;
            const QString folder = QString::fromStdString(dir.path());
            for (const QString& name : c.existing) {
                QFile file(folder + "/" + name);
                ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                file.write("alt");
            }
            Fixture f;
            draw(*f.form, kDrawing);
            f.dialogs->saveAnswers.push_back(folder + "/" + c.typed);
            f.dialogs->questionAnswers.push_back(replace);
            if (c.model)
                f.form->Modellspeichern1Click();
            else
                f.form->Bildspeichern1Click();
            if (c.named.isEmpty()) {
                EXPECT_TRUE(f.dialogs->questions.empty());
            } else {
                ASSERT_EQ(f.dialogs->questions.size(), 1u);
                const TDialogs::Question& asked = f.dialogs->questions.front();
                EXPECT_EQ(asked.accept, QStringLiteral("Ersetzen"));
                EXPECT_EQ(asked.reject, QStringLiteral("Abbrechen"));
                for (const QString& name : c.named)
                    EXPECT_TRUE(asked.text.contains("„" + name + "“")) << asked.text.toStdString();
                EXPECT_TRUE(asked.text.contains("„" + folder + "“")) << asked.text.toStdString();
            }
            const bool written = c.named.isEmpty() || replace;
            for (const QString& name : c.written) {
                SCOPED_TRACE(name.toStdString());
                const bool wasThere = c.existing.contains(name);
                const QByteArray content = contentOf(folder + "/" + name);
                if (written)
                    EXPECT_TRUE(!content.isEmpty() && content != "alt");
                else if (wasThere)
                    EXPECT_EQ(content, QByteArray("alt"));
                else
                    EXPECT_FALSE(QFileInfo::exists(folder + "/" + name));
            }
        }
    }
}

TEST(Print, DialogSuggestsTheDrawingsNameAndFolder)
{
    TempDir dir;
    const QString folder = QString::fromStdString(dir.path());
    Fixture f;
    draw(*f.form, kDrawing);
    // A drawing without a file: the folder the file dialogs open in, the program's name.
    f.form->Drucken1Click();
    ASSERT_TRUE(QDir(folder).mkdir("klasse"));
    f.dialogs->saveAnswers.push_back(folder + "/klasse/stern.pmo");
    f.form->Speichern1Click();
    ASSERT_TRUE(QFileInfo::exists(folder + "/klasse/stern.pmo"));
    f.form->Drucken1Click();
    ASSERT_EQ(f.dialogs->printDialogs, 2);
    EXPECT_EQ(f.dialogs->printDocNames, (std::vector<QString> { "Zozazurozi", "stern" }));
    // Without a printer the dialog can only print into a file and opens with the suggestion.
    if (QPrinterInfo::defaultPrinter().isNull()) {
        EXPECT_EQ(f.dialogs->printFileSuggestions,
                  (std::vector<QString> { QDir::current().filePath("Zozazurozi.pdf"),
                                          folder + "/klasse/stern.pdf" }));
    }
}

TEST(Print, LayoutFitsThePictureAboveItsCaptionAndCentresBoth)
{
    struct Case
    {
        const char* name;
        QSizeF area, picture;
        double caption;
        QRectF expectedPicture, expectedCaption;
    };
    const Case kCases[] = {
        // Width limits: scale 2 (height would allow 5.6); (300 - 100 - 20) / 2 = 90 above.
        { "wide picture", { 200, 300 }, { 100, 50 }, 20, { 0, 90, 200, 100 }, { 0, 190, 200, 20 } },
        // Height limits: (300 - 20) / 140 = 2; 100 wide x 280 high, centred at (400 - 100) / 2.
        { "tall picture",
          { 400, 300 },
          { 50, 140 },
          20,
          { 150, 0, 100, 280 },
          { 150, 280, 100, 20 } },
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const PrintLayout layout = layoutOnPage(c.area, c.picture, c.caption);
        EXPECT_EQ(layout.picture, c.expectedPicture);
        EXPECT_EQ(layout.caption, c.expectedCaption);
    }
}

TEST(Print, CaptionNamesFileDateAndCommandCount)
{
    const QDate date(2026, 12, 16);
    EXPECT_EQ(printCaption("stern.pmo", date, 12),
              QStringLiteral("stern.pmo · 16.12.2026 · 12 Befehle"));
    EXPECT_EQ(printCaption(QString(), date, 1), QStringLiteral("16.12.2026 · 1 Befehl"));
    EXPECT_EQ(printCaption(QString(), date, 1234567),
              QStringLiteral("16.12.2026 · 1.234.567 Befehle"));
}

// The menus keep the layout's captions, order and access keys; the new commands stand in "Datei"
// between the command files and "Beenden", in groups of their own, without shortcut keys.
TEST(Menus, CaptionsAndOrderAreTheLayoutsPlusTheNewCommands)
{
    Fixture f;
    const QList<QAction*> bar = f.form->MainMenu1->actions();
    ASSERT_GE(bar.size(), 3);
    EXPECT_EQ(bar[0]->text(), QStringLiteral("&Datei"));
    EXPECT_EQ(bar[1]->text(), QStringLiteral("&Bearbeiten"));
    EXPECT_EQ(bar[2]->text(), QStringLiteral("&Info"));

    const QList<QAction*> bearbeiten = f.form->Bearbeiten1->actions();
    ASSERT_GE(bearbeiten.size(), 3);
    EXPECT_EQ(bearbeiten[0]->text(), QStringLiteral("&Neu zeichnen"));
    EXPECT_EQ(bearbeiten[1]->text(), QStringLiteral("&Kopieren"));
    EXPECT_EQ(bearbeiten[2]->text(), QStringLiteral("&Alles löschen"));

    // "Datei" as captions, a separator as "-"; items other helpers add beside the command files
    // are left out, so the check is of this order only.
    QStringList datei;
    for (const QAction* a : f.form->Datei1->actions()) {
        if (a->isSeparator())
            datei << "-";
        else if (QStringList { "Oeffnen1", "Speichern1", "Bildspeichern1", "Modellspeichern1",
                               "Drucken1", "Beenden1" }
                     .contains(a->objectName()))
            datei << a->text();
    }
    EXPECT_EQ(datei,
              (QStringList { "&Öffnen", "&Speichern", "-", "B&ild speichern …",
                             "&3D-Modell speichern …", "-", "&Drucken …", "-", "&Beenden" }));
    EXPECT_EQ(f.form->Datei1->actions().front(), f.form->Oeffnen1);
    EXPECT_EQ(f.form->Datei1->actions().back(), f.form->Beenden1);

    // No shortcut keys anywhere, and no access key twice in one menu.
    for (QMenu* menu : { f.form->Datei1, f.form->Bearbeiten1 }) {
        QStringList keys;
        for (const QAction* a : menu->actions()) {
            EXPECT_TRUE(a->shortcut().isEmpty()) << a->text().toStdString();
            const qsizetype amp = a->text().indexOf('&');
            if (amp >= 0 && amp + 1 < a->text().size())
                keys << a->text().mid(amp + 1, 1).toLower();
        }
        QStringList unique = keys;
        unique.removeDuplicates();
        EXPECT_EQ(unique.size(), keys.size()) << keys.join(',').toStdString();
    }
}

TEST(Menus, NewItemsRunTheirCommands)
{
    TempDir dir;
    const QString folder = QString::fromStdString(dir.path());
    Fixture f;
    draw(*f.form, kDrawing);
    f.dialogs->saveAnswers.push_back(folder + "/a.png");
    f.form->Bildspeichern1->trigger();
    f.dialogs->saveAnswers.push_back(folder + "/b.obj");
    f.form->Modellspeichern1->trigger();
    f.dialogs->printAnswers.push_back(folder + "/c.pdf");
    f.form->Drucken1->trigger();
    QStringList files = filesIn(folder);
    files.sort();
    EXPECT_EQ(files, (QStringList { "a.png", "b.mtl", "b.obj", "c.pdf" }));
}

} // namespace

int main(int argc, char* argv[])
{
    // Test discovery runs the program at build time, where no display may be set.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Its windows keep their drawings in the build tree, not in the user's state folder.
    qputenv("XDG_STATE_HOME", TEST_STATE_HOME);
    QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
