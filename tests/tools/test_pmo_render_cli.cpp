// Runs the built pmo-render program on command files written byte by byte.
#include "commands/Pumoliste_U.h"
#include "tests/support/RecordImages.h"
#include "tests/tools/PmoRenderProcess.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

// One command as it is stored in a file. The pen is a byte and not a bool, so that values such as
// 0xFF can be written too.
struct FileRecord
{
    std::uint8_t code;
    double value;
    std::uint32_t colour;
    std::uint8_t pen;
};

// Writes the records one after the other and returns the full path. The extra zero bytes spoil the
// length: ten records of 24 bytes and 2 more make 242, which is no multiple of 24.
QString writeCommandFile(const QTemporaryDir& dir, const QString& name,
                         const std::vector<FileRecord>& records, int extraBytes = 0)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    for (const FileRecord& r : records) {
        // The padding filled with junk that reading must ignore.
        const Bytes bytes = recordImage(r.code, r.value, r.colour, r.pen, 0xA5);
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
    }
    file.write(std::string(extraBytes, '\0').data(), extraBytes);
    // The file object closes when the function returns, so the program started afterwards finds
    // all bytes on disk.
    return path;
}

// The drawing mixes both kinds of move with turns, pitches and a roll. It also has a pen-up move,
// an unknown code 200 that must not disturb the rest, and a last pen byte of 0xFF that counts as
// down.
const std::vector<FileRecord> kDrawing = {
    { 1, 100, clRed, 1 },  { 4, 90, clRed, 1 },     { 1, 80, clBlue, 0 }, { 5, 30, clGreen, 1 },
    { 1, 60, clGreen, 1 }, { 7, 45, clNavy, 1 },    { 2, 40, clNavy, 1 }, { 200, 3, clLime, 0 },
    { 3, 120, clTeal, 1 }, { 1, 70, clTeal, 0xFF },
};

// The picture as the window draws it after opening the file: the start step, then one redraw.
std::vector<std::uint32_t> windowPicture(const std::vector<FileRecord>& records, int width,
                                         int height, std::array<double, 3> view, TColor background,
                                         bool glyph)
{
    // The expected picture is drawn here in the test process, by the list class itself, and not
    // read from a stored image.
    tpumoliste pumoliste;
    pumoliste.SetWidth(width);
    pumoliste.SetHeight(height);
    pumoliste.vg = clBlack;
    pumoliste.hg = background;
    pumoliste.farben(pumoliste.vg, pumoliste.hg, tpumoliste::inversfarbe(pumoliste.hg));
    pumoliste.groesse = 10.0;
    // The turtle is hidden before the first drawing step, so it shows in neither the start picture
    // nor the redraw.
    if (!glyph) {
        pumoliste.verstecken();
    }
    pumoliste.clearscreen();
    pumoliste.darstellen();
    for (const FileRecord& r : records) {
        // Any pen byte other than zero becomes true, so 0xFF draws like 1.
        pumoliste.anfuegen(tbefehl { r.code, r.value, r.colour, r.pen != 0 });
    }
    tpumo pumo;
    // Rotations do not commute, so the order x, y, z is part of what the view option means.
    pumo.xrotieren(view[0]);
    pumo.yrotieren(view[1]);
    pumo.zrotieren(view[2]);
    // The picture is cleared and the turtle set to the rotated start before the whole list is
    // drawn again from there.
    pumoliste.clearscreen();
    pumoliste.aufkurs(pumo);
    pumoliste.bildzeichnen();
    pumoliste.darstellen();
    const std::uint32_t* bits = pumoliste.Bits();
    // The pixels are copied out because the list, and with it the source of the pointer, ends with
    // this function. The cast makes the product width times height a size_t, which keeps it from
    // overflowing an int.
    return { bits, bits + static_cast<std::size_t>(width) * height };
}

// Converting to RGB32 gives one 32-bit value per pixel whatever format the PNG was stored in. Rows
// are joined from top to bottom. An image that cannot be loaded has height 0 and gives an empty
// list, which matches no expected picture.
std::vector<std::uint32_t> pngPixels(const QString& path)
{
    const QImage image = QImage(path).convertToFormat(QImage::Format_RGB32);
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const std::uint32_t*>(image.constScanLine(y));
        pixels.insert(pixels.end(), line, line + image.width());
    }
    return pixels;
}

// The options leave out the input and the output, which the test adds. The other fields say what
// these options should lead to, including the defaults for those not given.
struct PictureCase
{
    const char* name;
    QStringList options;
    int width;
    int height;
    std::array<double, 3> view;
    TColor background;
    bool glyph;
};

TEST(PmoRenderCli, PngHasThePixelsOfTheWindowsReplay)
{
    QTemporaryDir dir;
    const QString input = writeCommandFile(dir, "drawing.pmo", kDrawing);
    // The view is given once as a separate argument and once joined with an equals sign, and the
    // background once by name and once in hex, so both spellings are tried.
    const PictureCase cases[] = {
        { "defaults", {}, 378, 436, { 0, 0, 0 }, clWhite, true },
        { "size, view, background, no glyph",
          { "--size", "201x150", "--view", "30,-45,10", "--background", "clNavy", "--no-glyph" },
          201,
          150,
          { 30, -45, 10 },
          clNavy,
          false },
        { "hex background and glyph",
          { "--background", "$00C0DCC0", "--view=0,0,90" },
          378,
          436,
          { 0, 0, 90 },
          0x00C0DCC0,
          true },
    };
    for (const PictureCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString output = dir.filePath("out.png");
        // All cases share one output name. Without the removal, the picture of the case before
        // could stand in for one that was not written.
        QFile::remove(output);
        const RunResult run = runPmoRender(c.options + QStringList { input, "-o", output });
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const QImage image(output);
        EXPECT_EQ(image.width(), c.width);
        EXPECT_EQ(image.height(), c.height);
        // The vectors are compared inside EXPECT_TRUE so that a failure does not print pixel
        // values; the default size alone has 378 x 436 = 164808 of them.
        EXPECT_TRUE(pngPixels(output)
                    == windowPicture(kDrawing, c.width, c.height, c.view, c.background, c.glyph));
    }
}

TEST(PmoRenderCli, ListPrintsTheCommandTable)
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    QTemporaryDir dir;
    // The records hold values that are hard to print: negative zero, NaN, infinity, very small and
    // very large numbers, a system colour, a colour without a name and two unknown codes.
    const QString input = writeCommandFile(dir, "odd.pmo",
                                           {
                                               { 1, 100, clRed, 1 },
                                               { 2, 0.00001, clBlack, 0 },
                                               { 3, -0.0, 0x8000000F, 1 },
                                               { 4, nan, 0x12345678, 0xFF },
                                               { 5, 2.5, clLime, 0 },
                                               { 6, -inf, clWhite, 1 },
                                               { 7, 2.5e20, clSilver, 1 },
                                               { 8, 0.5, clGray, 1 },
                                               { 0, 7, clMaroon, 0 },
                                               { 200, -3.25, clFuchsia, 1 },
                                           });
    RunResult run = runPmoRender({ "--list", input });
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The columns are number, command with value, colour and pen. Negative zero loses its sign,
    // unknown codes show as a question mark with the code, and a pen byte of 0xFF reads ab like 1.
    // The decimal separator is a comma unless an option changes it.
    EXPECT_EQ(run.out,
              "   1\tvw 100\tclRed\tab\n"
              "   2\trw 1E-5\tclBlack\thoch\n"
              "   3\tre 0\tclBtnFace\tab\n"
              "   4\tli NAN\t$12345678\tab\n"
              "   5\tkvo 2,5\tclLime\thoch\n"
              "   6\tkhi -INF\tclWhite\tab\n"
              "   7\tnre 2,5E20\tclSilver\tab\n"
              "   8\tnli 0,5\tclGray\tab\n"
              "   9\t?0 7\tclMaroon\thoch\n"
              "  10\t?200 -3,25\tclFuchsia\tab\n");
    EXPECT_EQ(run.err, "");

    run = runPmoRender({ "--list", "--decimal-separator", ".", input });
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("   5\tkvo 2.5\tclLime\thoch\n"), std::string::npos);

    // A file of length 0 is a valid list without commands, so it succeeds and prints nothing.
    const QString empty = writeCommandFile(dir, "empty.pmo", {});
    run = runPmoRender({ "--list", empty });
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "");
}

// One failing call. The message has to contain errPart, and where namesTheFile is set, also the
// path of the input.
struct ErrorCase
{
    const char* name;
    QStringList args; // "%bad" and "%good" stand for the files below
    int exitCode;
    const char* errPart;
    bool namesTheFile;
};

TEST(PmoRenderCli, ErrorsAndUsageGiveTheirExitStatus)
{
    QTemporaryDir dir;
    const QString good = writeCommandFile(dir, "good.pmo", kDrawing);
    const QString shortFile = writeCommandFile(dir, "short.pmo", kDrawing, 2);
    const QString missing = dir.filePath("missing.pmo");
    const QString out = dir.filePath("x.png");
    // Status 1 stands for files that cannot be read or written, 2 for a call that is wrong in
    // itself, such as a bad size or an output folder that does not exist. Where both the input is
    // missing and the output cannot be written, the message is about the input.
    const ErrorCase cases[] = {
        { "missing file",
          { missing, "-o", out },
          1,
          "Datei nicht vorhanden oder falsches Dateiformat!",
          true },
        { "length not a multiple of 24",
          { shortFile, "-o", out },
          1,
          "Datei nicht vorhanden oder falsches Dateiformat!",
          true },
        { "length not a multiple of 24, as SVG",
          { shortFile, "-o", dir.filePath("x.svg") },
          1,
          "Datei nicht vorhanden oder falsches Dateiformat!",
          true },
        { "missing file, as Logo text",
          { missing, "-o", dir.filePath("x.logo") },
          1,
          "Datei nicht vorhanden oder falsches Dateiformat!",
          true },
        { "a folder as input",
          { dir.path(), "-o", dir.filePath("x.svg") },
          1,
          "Datei nicht vorhanden oder falsches Dateiformat!",
          true },
        { "missing file where no output can be written",
          { missing, "-o", dir.filePath("no/such/dir/x.svg") },
          1,
          "Datei nicht vorhanden oder falsches Dateiformat!",
          true },
        { "list of a missing file", { "--list", missing }, 1, "Datei nicht vorhanden", true },
        { "output cannot be written",
          { good, "-o", dir.filePath("no/such/dir/x.png") },
          1,
          "cannot be written",
          false },
        { "no arguments", {}, 2, "Usage: pmo-render", false },
        { "no output", { good }, 2, "Usage: pmo-render", false },
        { "bad size", { "--size", "0x0", good, "-o", out }, 2, "--size", false },
        { "unknown option", { "--frobnicate", good, "-o", out }, 2, "--frobnicate", false },
        { "missing output folder",
          { good, "-o", dir.filePath("nowhere") + "/" },
          2,
          "no existing folder",
          false },
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.name);
        const RunResult run = runPmoRender(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_NE(run.err.find(c.errPart), std::string::npos) << run.err;
        // None of the calls may leave an output behind, whichever of the three formats it asked
        // for.
        for (const char* name : { "x.png", "x.svg", "x.logo" })
            EXPECT_FALSE(QFile::exists(dir.filePath(name))) << name;
        if (c.namesTheFile) {
            // With --list the input path is the second argument, otherwise the first. This holds
            // for the rows that set namesTheFile, so a new row of that kind must keep to the
            // order.
            EXPECT_NE(run.err.find(c.args.contains("--list") ? c.args[1].toStdString()
                                                             : c.args[0].toStdString()),
                      std::string::npos)
                << run.err;
        }
        // Errors and the usage text go to standard error, which keeps standard output free for
        // results.
        EXPECT_EQ(run.out, "");
    }
}

// Help that was asked for is a success and goes to standard output, unlike the usage text after a
// wrong call.
TEST(PmoRenderCli, HelpGoesToStandardOutput)
{
    const RunResult run = runPmoRender({ "--help" });
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.out.find("Usage: pmo-render"), std::string::npos);
    EXPECT_NE(run.out.find("--decimal-separator"), std::string::npos);
    EXPECT_EQ(run.err, "");
}

TEST(PmoRenderCli, FolderOutputGoesOnPastABadFile)
{
    QTemporaryDir dir;
    // The folder is made first, since a missing output folder is refused as a usage error.
    QDir(dir.path()).mkdir("out");
    const QString a = writeCommandFile(dir, "a.pmo", kDrawing);
    const QString bad = writeCommandFile(dir, "bad.pmo", kDrawing, 5);
    const QString b = writeCommandFile(dir, "b.pmo", { { 1, 10, clRed, 1 } });
    // The slash at the end marks the output as a folder; the file names in it come from the
    // inputs.
    const QString folder = dir.filePath("out") + "/";

    // The bad file stands between two good ones, so b.png shows that the work went on after the
    // failure.
    RunResult run = runPmoRender({ a, bad, b, "-o", folder });
    // One bad input is enough for status 1, even though the other pictures were written.
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find(bad.toStdString()), std::string::npos) << run.err;
    EXPECT_TRUE(QImage(folder + "a.png").size() == QSize(378, 436));
    EXPECT_TRUE(QImage(folder + "b.png").size() == QSize(378, 436));
    EXPECT_FALSE(QFile::exists(folder + "bad.png"));

    // Without the bad file the status is 0, and the format option decides the file ending.
    run = runPmoRender({ "--format", "svg", a, b, "-o", folder });
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(QFile::exists(folder + "a.svg"));
    EXPECT_TRUE(QFile::exists(folder + "b.svg"));
}

// The search goes on one character after each hit, so overlapping hits count too: aa is found
// twice in aaa.
int countOf(const std::string& text, const std::string& part)
{
    int count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

std::string readAll(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll().toStdString();
}

TEST(PmoRenderCli, SvgHasOneLinePerPenDownMovePlusTheGlyph)
{
    QTemporaryDir dir;
    const QString input = writeCommandFile(dir, "drawing.pmo", kDrawing);
    int penDownMoves = 0;
    for (const FileRecord& r : kDrawing) {
        // The condition adds 1 or 0 per record. In this drawing four moves have the pen down,
        // while the blue one has it up, and turns draw no line.
        penDownMoves += (r.code == 1 || r.code == 2) && r.pen != 0;
    }
    const QString svg = dir.filePath("drawing.svg");
    RunResult run = runPmoRender({ input, "-o", svg });
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The turtle itself adds four lines, so 4 + 4 = 8 are expected here.
    EXPECT_EQ(countOf(readAll(svg), "<line "), penDownMoves + 4);

    // The same name is used again, so the second run must replace the first file; its count would
    // still include the turtle otherwise.
    run = runPmoRender({ "--no-glyph", input, "-o", svg });
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(countOf(readAll(svg), "<line "), penDownMoves);
}

TEST(PmoRenderCli, LogoFileStartsWithTheStartTurn)
{
    QTemporaryDir dir;
    // The unknown record has its pen up and another colour. The output shows neither change, just
    // a comment.
    const QString input
        = writeCommandFile(dir, "drawing.pmo", { { 1, 100, clRed, 1 }, { 200, 1, 0, 0 } });
    const QString logo = dir.filePath("drawing.logo");
    const RunResult run = runPmoRender({ input, "-o", logo });
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(readAll(logo),
              "; Zozazurozi drawing\nRT 90\nPENDOWN\nSETPENCOLOR [255 0 0]\n"
              "FD 100\n; unknown command code 200 value 1\n");
}

} // namespace

// The tests bring their own main because the Qt application object has to exist before the first
// test and outlive the last. Being local to main, it is destroyed after the tests have run.
int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
