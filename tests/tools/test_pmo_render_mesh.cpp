// The drawing's 3D path out of the built program: OBJ lines and printable STL tubes.
#include "tests/support/FileTestSupport.h"
#include "tests/support/TempDir.h"
#include "tests/tools/PmoRenderProcess.h"

#include "platform/Colors.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Runs the built program on small drawings made in a temporary folder and checks exit code,
// messages and files from the outside. Steps are turned into record images and written as a .pmo,
// the program reads that file, and the result is compared as exact OBJ text or read back as binary
// STL into a bounding box. Refusals are tested as closely as successes: the wording on standard
// error, the status, and that no output was left behind. Two tests hand the STL to an external
// mesh tool and are skipped where it is not installed; the last ones bound work and memory.
enum : std::uint8_t { vw = 1, rw = 2, re = 3, li = 4, kvo = 5, khi = 6, nre = 7, nli = 8 };

// One record of a drawing. The defaults, black with the pen down, let the tables below give just a
// code and a value unless colour or pen matter to the case.
struct Step
{
    std::uint8_t code;
    double value;
    TColor colour = clBlack;
    bool pen = true;
};

// Joins one record image per step, in order and with nothing between them, and returns the path to
// pass to the program. The name may contain a folder, as in a/x.pmo; the test using that creates
// the folder first.
std::string writeDrawing(const TempDir& dir, const std::string& name,
                         const std::vector<Step>& steps)
{
    Bytes bytes;
    for (const Step& s : steps) {
        const Bytes one = recordImage(s.code, s.value, s.colour, s.pen ? 1 : 0);
        bytes.insert(bytes.end(), one.begin(), one.end());
    }
    const std::string path = dir.file(name);
    EXPECT_TRUE(writeBytes(path, bytes));
    return path;
}

// Binary mode keeps line ends as they are on disk, so the exact comparisons also cover them. A
// file that cannot be opened gives an empty string, which fails any comparison with expected text.
std::string readText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

QStringList args(std::initializer_list<std::string> items)
{
    QStringList list;
    for (const std::string& item : items) {
        list << QString::fromStdString(item);
    }
    return list;
}

// A binary STL read independently of the program's writer: the count in the header, the
// facets' corners and the bounding box.
struct StlModel
{
    // Becomes true only after the size has matched the facet count and each corner has been read.
    // Until then the box stays at zero, though count may already hold what the header says.
    bool wellFormed = false;
    std::uint32_t count = 0;
    std::array<float, 3> low { 0, 0, 0 };
    std::array<float, 3> high { 0, 0, 0 };
};

// The caller must ensure that four bytes are there from the given offset. The bytes 01 02 00 00
// give 1 + 2 * 256 = 513. The top byte is made unsigned before its shift, since 24 places could
// otherwise reach the sign bit of an int.
std::uint32_t littleEndian32(const Bytes& bytes, std::size_t at)
{
    return bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16)
        | (static_cast<std::uint32_t>(bytes[at + 3]) << 24);
}

// Reports a missing, short or wrongly sized file through wellFormed instead of failing the test
// itself, so callers assert that flag before relying on the box. A file of exactly 84 bytes with
// count 0 is well formed, but its box stays at the infinite starting values.
StlModel readStl(const std::string& path)
{
    StlModel model;
    const std::optional<Bytes> bytes = readBytes(path);
    if (!bytes || bytes->size() < 84) {
        return model;
    }
    model.count = littleEndian32(*bytes, 80);
    // Each facet takes 50 bytes: a normal of 12, three corners of 12 each and 2 more at the end.
    // Twelve facets therefore need exactly 84 + 600 = 684 bytes. The check must come before the
    // loop, which trusts the count for its offsets.
    if (bytes->size() != 84 + 50 * static_cast<std::size_t>(model.count)) {
        return model;
    }
    // Starting from the opposite infinities lets the first corner set both bounds. Starting from
    // zero would wrongly pull the origin into the box of a model lying elsewhere.
    model.low = { INFINITY, INFINITY, INFINITY };
    model.high = { -INFINITY, -INFINITY, -INFINITY };
    for (std::size_t facet = 0; facet < model.count; ++facet) {
        for (std::size_t corner = 0; corner < 3; ++corner) {
            for (std::size_t axis = 0; axis < 3; ++axis) {
                // The 12 skips the facet's normal. For facet 1, corner 2, axis 1 the offset is 84
                // + 50 + 12 + 24 + 4 = 174.
                const std::size_t at = 84 + 50 * facet + 12 + 12 * corner + 4 * axis;
                const std::uint32_t bits = littleEndian32(*bytes, at);
                float value = 0;
                // Copying the bits reads them as a float without breaking the aliasing rules, as a
                // pointer cast would.
                std::memcpy(&value, &bits, sizeof value);
                model.low[axis] = std::min(model.low[axis], value);
                model.high[axis] = std::max(model.high[axis], value);
            }
        }
    }
    model.wellFormed = true;
    return model;
}

// A closed path: four sides with a quarter turn after each bring position and heading back to the
// start.
const std::vector<Step> kSquare = {
    { vw, 100 }, { re, 90 }, { vw, 100 }, { re, 90 },
    { vw, 100 }, { re, 90 }, { vw, 100 }, { re, 90 },
};

// Three pentagrams turned about the first ray, a star in space.
std::vector<Step> spaceStar()
{
    std::vector<Step> steps;
    for (int plane = 0; plane < 3; ++plane) {
        // Five turns of 144 degrees make 720, two full turns, so each pentagram ends where it
        // began with its old heading. The 60 degree step after it can thus tilt the next one about
        // the same first ray.
        for (int ray = 0; ray < 5; ++ray) {
            steps.push_back({ vw, 120, clRed });
            steps.push_back({ re, 144, clRed });
        }
        steps.push_back({ nre, 60, clRed });
    }
    return steps;
}

// Strokes in several directions, apart from each other, with a run that goes out and back.
const std::vector<Step> kGaps = {
    { vw, 50 },  { vw, 30, clBlack, false }, { li, 60 },  { vw, 50 },  { kvo, 45 },
    { vw, 40 },  { vw, 30, clBlack, false }, { nre, 30 }, { vw, 60 },  { rw, 60 },
    { khi, 80 }, { rw, 25, clBlack, false }, { vw, 70 },  { re, 120 }, { vw, 20 },
};

} // namespace

// Compares whole files, so the order of lines counts too. Each stroke adds its new end point and
// then its line element; the second stroke starts where the first ended, so it writes only vertex
// 3 and joins 2 to 3.
TEST(PmoRenderMesh, ObjOfAHandComputedPath)
{
    TempDir dir;
    const std::string input = writeDrawing(
        dir, "hand.pmo", { { vw, 100 }, { re, 90 }, { vw, 100 }, { kvo, 90 }, { vw, 100 } });
    struct Case
    {
        const char* name;
        // Extra options, added after the input and output; an empty list runs the program with its
        // default view.
        std::vector<std::string> view;
        const char* vertices;
    };
    // Start at the origin looking along +x with the back towards the viewer. re 90 turns the
    // heading to -y; kvo 90 then tips it to -z, away from the viewer. A view of 90 degrees
    // about y first turns +x to -z, so the same path runs -z, -y, -x.
    const Case cases[] = {
        { "no view",
          {},
          "v 0 0 0\nv 100 0 0\nl 1 2\nv 100 -100 0\nl 2 3\nv 100 -100 -100\nl 3 4\n" },
        { "turned by the view",
          { "--view", "0,90,0" },
          "v 0 0 0\nv 0 0 -100\nl 1 2\nv 0 -100 -100\nl 2 3\nv -100 -100 -100\nl 3 4\n" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both cases write the same file name, which is why the expected text can name hand.mtl
        // for each of them.
        QStringList run = args({ input, "-o", dir.file("hand.obj") });
        for (const std::string& v : c.view) {
            run << QString::fromStdString(v);
        }
        const RunResult result = runPmoRender(run);
        ASSERT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(readText(dir.file("hand.obj")),
                  std::string("# Zozazurozi drawing: the pen-down path in turtle units\n"
                              "mtllib hand.mtl\n"
                              "usemtl clBlack\n")
                      + c.vertices);
        EXPECT_EQ(readText(dir.file("hand.mtl")),
                  "# Zozazurozi pen colours\n\nnewmtl clBlack\nKd 0 0 0\n");
    }
}

// The pen-up move from 100 to 150 leaves a gap, so the blue stroke needs a start vertex of its
// own, number 3. The last red stroke goes on from the blue one's end and reuses vertex 4: a change
// of colour alone does not repeat a vertex.
TEST(PmoRenderMesh, ObjGivesEachPenColourAMaterialAndLeavesOutPenUpMoves)
{
    TempDir dir;
    const std::string input = writeDrawing(dir, "colours.pmo",
                                           {
                                               { vw, 100, clRed },
                                               { vw, 50, clBlue, false },
                                               { li, 90, clLime },
                                               { vw, 100, clBlue },
                                               { vw, 100, clRed },
                                           });
    // The output name ends in .txt, so only --format can select OBJ here. The material file still
    // takes the output's base name.
    const RunResult result
        = runPmoRender(args({ "--format", "obj", input, "-o", dir.file("colours.txt") }));
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(readText(dir.file("colours.txt")),
              "# Zozazurozi drawing: the pen-down path in turtle units\n"
              "mtllib colours.mtl\n"
              "usemtl clRed\n"
              "v 0 0 0\nv 100 0 0\nl 1 2\n"
              "usemtl clBlue\n"
              "v 150 0 0\nv 150 100 0\nl 3 4\n"
              "usemtl clRed\n"
              "v 150 200 0\nl 4 5\n");
    // Materials come in order of first use and once each, although red is selected twice in the
    // OBJ. Lime, the colour of a mere turn, gets none.
    EXPECT_EQ(readText(dir.file("colours.mtl")),
              "# Zozazurozi pen colours\n"
              "\nnewmtl clRed\nKd 1 0 0\n"
              "\nnewmtl clBlue\nKd 0 0 1\n");
}

// The expected sizes follow from side times scale plus one tube width. By default that is 100 *
// 0.25 + 2 = 27 mm, with a height of 2 - 0.4 = 1.6 mm because the bottom of the tube is cut flat.
TEST(PmoRenderMesh, StlIsFittedToTheBedAndReported)
{
    TempDir dir;
    const std::vector<Step> square900 = {
        { vw, 900 }, { re, 90 }, { vw, 900 }, { re, 90 },
        { vw, 900 }, { re, 90 }, { vw, 900 }, { re, 90 },
    };
    std::vector<Step> upright = kSquare;
    // The same square after a quarter turn out of its plane, so it stands on edge until the
    // program lays it down.
    upright.insert(upright.begin(), { khi, 90 });
    struct Case
    {
        const char* name;
        std::vector<Step> steps;
        std::vector<std::string> options;
        // Width, depth and height; the first two may come out swapped, which the check below
        // allows for.
        std::array<double, 3> size; // millimetres
        // A part of the line expected on standard error, not the whole of it.
        const char* report;
    };
    // Fitting has to leave room for the tube, which keeps its thickness: 900 units on a 180 mm bed
    // give (180 - 2) / 900 = 0.1978 mm per unit. On the 20 mm bed it is (20 - 2) / 100 = 0.18. The
    // upright square left standing is 25 + 2 - 0.4 = 26.6 mm high.
    const Case cases[] = {
        { "defaults: 0.25 mm per unit, 2 mm tube, cut at 0.4 mm",
          kSquare,
          {},
          { 27, 27, 1.6 },
          "model 27.0 x 27.0 x 1.6 mm, 0.25 mm per unit" },
        { "scale and tube",
          kSquare,
          { "--scale", "0.5", "--tube", "3" },
          { 53, 53, 2.4 },
          "model 53.0 x 53.0 x 2.4 mm, 0.5 mm per unit" },
        { "900 units fitted into 180 mm",
          square900,
          {},
          { 180, 180, 1.6 },
          "scaled down to 0.1978 mm per unit to fit the 180.0 x 180.0 x 180.0 mm bed" },
        { "a smaller bed", kSquare, { "--bed", "20x30x10" }, { 20, 20, 1.6 }, "scaled down" },
        { "standing after khi 90: laid flat",
          upright,
          {},
          { 27, 27, 1.6 },
          "turned 90.0 degrees to lie flat" },
        { "standing, orientation kept", upright, { "--no-orient" }, { 27, 2, 26.6 }, "26.6 mm" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string input = writeDrawing(dir, "square.pmo", c.steps);
        QStringList run = args({ input, "-o", dir.file("square.stl") });
        for (const std::string& o : c.options) {
            run << QString::fromStdString(o);
        }
        const RunResult result = runPmoRender(run);
        ASSERT_EQ(result.exitCode, 0) << result.err;
        EXPECT_NE(result.err.find(c.report), std::string::npos) << result.err;
        // Exactly one line end: the report is a single line, with no further warning beside it.
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
        const StlModel model = readStl(dir.file("square.stl"));
        ASSERT_TRUE(model.wellFormed);
        // Centred on x = y = 0, the flat bottom at z = 0; the footprint's sides in either order.
        const bool across = std::fabs(model.high[0] - c.size[0] / 2) > 0.05;
        // If the x extent does not match the first size, the sizes are exchanged before comparing.
        // For the standing square, 27 by 2, high[0] may be 13.5 or 1; any other value still fails
        // against the exchanged size.
        const double width = across ? c.size[1] : c.size[0];
        const double depth = across ? c.size[0] : c.size[1];
        EXPECT_NEAR(model.low[0], -width / 2, 0.05);
        EXPECT_NEAR(model.high[0], width / 2, 0.05);
        EXPECT_NEAR(model.low[1], -depth / 2, 0.05);
        EXPECT_NEAR(model.high[1], depth / 2, 0.05);
        // Compared exactly, unlike the other bounds, since the model has to rest on the bed and
        // not merely near it.
        EXPECT_EQ(model.low[2], 0.0f);
        EXPECT_NEAR(model.high[2], c.size[2], 0.05);
    }
}

// Compares the height the program reaches by its own orientation with the heights of three fixed
// views. The tube is 4 in each run, so a difference comes from the orientation alone.
TEST(PmoRenderMesh, AStarIsLaidNoHigherThanAnyViewOfIt)
{
    TempDir dir;
    const std::string input = writeDrawing(dir, "star.pmo", spaceStar());
    const std::string output = dir.file("star.stl");
    // Thick tubes keep the meshes small and the test quick.
    RunResult result = runPmoRender(args({ "--tube", "4", input, "-o", output }));
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const float laid = readStl(output).high[2];
    for (const char* view : { "0,0,0", "90,0,0", "0,90,0" }) {
        SCOPED_TRACE(view);
        // --no-orient keeps the program from laying the star flat again, which would cancel the
        // view under test.
        result = runPmoRender(
            args({ "--tube", "4", input, "--view", view, "--no-orient", "-o", output }));
        ASSERT_EQ(result.exitCode, 0) << result.err;
        // Heights are in millimetres; the 0.1 allows for small differences between the meshes.
        EXPECT_LE(laid, readStl(output).high[2] + 0.1);
    }
}

TEST(PmoRenderMesh, AModelOfAMistypedScaleIsRefused)
{
    TempDir dir;
    const std::string input = writeDrawing(dir, "square.pmo", kSquare);
    // The square's 100 units at 1001 mm each make 100.1 m, just over the limit. At 1e308 the
    // product exceeds the largest double, so the refusal has to hold for an overflowing size as
    // well.
    for (const char* scale : { "1001", "1e308" }) {
        SCOPED_TRACE(scale);
        const RunResult result
            = runPmoRender(args({ "--scale", scale, input, "-o", dir.file("square.stl") }));
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_NE(result.err.find("larger than 100 m"), std::string::npos) << result.err;
        EXPECT_FALSE(std::filesystem::exists(dir.file("square.stl")));
    }
}

TEST(PmoRenderMesh, ADrawingWithoutALineIsRefusedAndTheOthersAreStillDone)
{
    TempDir dir;
    // A turn and a pen-up move: valid records, but nothing that leaves a line.
    writeDrawing(dir, "empty.pmo", { { re, 90 }, { vw, 50, clBlack, false } });
    writeDrawing(dir, "square.pmo", kSquare);
    std::filesystem::create_directory(dir.file("out"));
    for (const char* format : { "stl", "3mf" }) {
        SCOPED_TRACE(format);
        // The empty drawing comes first, so the square's file proves that work went on after the
        // failure.
        const RunResult result
            = runPmoRender(args({ "--format", format, dir.file("empty.pmo"), dir.file("square.pmo"),
                                  "-o", dir.file("out") + "/" }));
        // Status 1 means that a drawing failed during the run. Requests refused as a whole, such
        // as colliding names, give 2.
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_NE(result.err.find("nothing to print: the drawing has no line"), std::string::npos)
            << result.err;
        EXPECT_FALSE(std::filesystem::exists(dir.file("out/empty." + std::string(format))));
        EXPECT_TRUE(std::filesystem::exists(dir.file("out/square." + std::string(format))));
    }
}

TEST(PmoRenderMesh, StlLeavesOutWhatCannotBePrintedAndSaysHowMuch)
{
    TempDir dir;
    // 4e6 + 4 units are beyond the model's reach of 1e6 units.
    const std::string input = writeDrawing(dir, "far.pmo",
                                           { { vw, 100 },
                                             { vw, 4e6 + 4 },
                                             { rw, 4e6 + 4, clBlack, false },
                                             { re, 90 },
                                             { vw, 0 },
                                             { vw, 100 },
                                             { vw, NAN } });
    const RunResult result = runPmoRender(args({ input, "-o", dir.file("far.stl") }));
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // The two are the move beyond the reach and the one of NaN length. The stroke of length 0 is
    // not counted.
    EXPECT_NE(result.err.find("2 moves left out"), std::string::npos) << result.err;
    const StlModel model = readStl(dir.file("far.stl"));
    ASSERT_TRUE(model.wellFormed);
    // The two 100-unit strokes remain, an L of 25 mm sides.
    EXPECT_NEAR(model.high[0] - model.low[0], 27, 0.1);
    EXPECT_NEAR(model.high[1] - model.low[1], 27, 0.1);
}

// Several inputs go into one folder, each under its own base name with the extension of the
// format. For OBJ the material file must follow that name too, or two drawings would share one.
TEST(PmoRenderMesh, FolderOutputWritesEachDrawing)
{
    TempDir dir;
    std::filesystem::create_directory(dir.file("out"));
    const std::string square = writeDrawing(dir, "square.pmo", kSquare);
    const std::string star = writeDrawing(dir, "star.pmo", spaceStar());
    RunResult result
        = runPmoRender(args({ "--format", "stl", square, star, "-o", dir.file("out") + "/" }));
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(readStl(dir.file("out/square.stl")).wellFormed);
    EXPECT_TRUE(readStl(dir.file("out/star.stl")).wellFormed);

    result = runPmoRender(args({ "--format", "obj", square, star, "-o", dir.file("out") + "/" }));
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(readText(dir.file("out/square.obj")).find("mtllib square.mtl\n"), std::string::npos);
    EXPECT_NE(readText(dir.file("out/star.mtl")).find("newmtl clRed\nKd 1 0 0\n"),
              std::string::npos);
}

// Both inputs are called x.pmo in different folders, so both would become out/x.stl. The names
// have to be compared before the first write, which the empty folder proves.
TEST(PmoRenderMesh, FolderOutputRefusesCollidingNamesBeforeWriting)
{
    TempDir dir;
    std::filesystem::create_directories(dir.file("a"));
    std::filesystem::create_directories(dir.file("b"));
    std::filesystem::create_directories(dir.file("out"));
    const std::string first = writeDrawing(dir, "a/x.pmo", kSquare);
    const std::string second = writeDrawing(dir, "b/x.pmo", kSquare);
    RunResult result
        = runPmoRender(args({ "--format", "stl", first, second, "-o", dir.file("out") + "/" }));
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_NE(result.err.find("would both be written"), std::string::npos) << result.err;
    EXPECT_TRUE(std::filesystem::is_empty(dir.file("out")));

    // The material file counts as an output: it must not overwrite an input of that name.
    const std::string oddInput = writeDrawing(dir, "out/y.mtl", kSquare);
    const std::optional<Bytes> before = readBytes(oddInput);
    result = runPmoRender(args({ "--format", "obj", oddInput, "-o", dir.file("out") + "/" }));
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_NE(result.err.find("is the input"), std::string::npos) << result.err;
    EXPECT_EQ(readBytes(oddInput), before);
    EXPECT_FALSE(std::filesystem::exists(dir.file("out/y.obj")));
}

TEST(PmoRenderMesh, AdmeshFindsNothingToRepair)
{
    const QString admesh = QStandardPaths::findExecutable(QStringLiteral("admesh"));
    if (admesh.isEmpty()) {
        GTEST_SKIP() << "admesh is not installed (scripts/install-deps installs it)";
    }
    TempDir dir;
    struct Case
    {
        const char* name;
        std::vector<Step> steps;
        // Strokes that touch or cross count as one piece; the three pentagrams share their first
        // ray and so give 1.
        int pieces; // of the drawing, apart from each other
    };
    const Case cases[] = {
        { "square", kSquare, 1 },
        { "star in space", spaceStar(), 1 },
        // The last stroke starts 25 units behind where the out-and-back one began and runs
        // 70 units on through that point: four strokes, three pieces.
        { "strokes with pen-up gaps", kGaps, 3 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string input = writeDrawing(dir, "drawing.pmo", c.steps);
        const std::string output = dir.file("drawing.stl");
        const RunResult result = runPmoRender(args({ input, "-o", output }));
        ASSERT_EQ(result.exitCode, 0) << result.err;
        ASSERT_GT(readStl(output).count, 0u);
        QProcess check;
        check.start(admesh, { QString::fromStdString(output) });
        // Also false if the tool could not be started, so the exit code after it belongs to a
        // finished run.
        ASSERT_TRUE(check.waitForFinished(60000));
        ASSERT_EQ(check.exitCode(), 0);
        const QString report = QString::fromLocal8Bit(check.readAllStandardOutput());
        // Each of these counts a defect or a repair in the tool's report. A zero in every line
        // means that the mesh was already closed and consistently oriented as written.
        constexpr std::array<const char*, 7> kMustBeZero = {
            "Degenerate facets", "Edges fixed",     "Facets removed", "Facets added",
            "Facets reversed",   "Backwards edges", "Normals fixed",
        };
        const QRegularExpressionMatch parts
            = QRegularExpression(QStringLiteral(R"(Number of parts\s*:\s*(\d+))")).match(report);
        ASSERT_TRUE(parts.hasMatch()) << report.toStdString();
        EXPECT_EQ(parts.captured(1).toInt(), c.pieces);
        for (const char* line : kMustBeZero) {
            const QRegularExpression pattern(QString::fromLatin1(line)
                                             + QStringLiteral(R"(\s*:\s*(\d+))"));
            const QRegularExpressionMatch match = pattern.match(report);
            // A line missing from the report must fail, not pass for a zero, for instance if the
            // tool words its report differently.
            ASSERT_TRUE(match.hasMatch()) << line << " missing in\n" << report.toStdString();
            EXPECT_EQ(match.captured(1), QStringLiteral("0")) << line;
        }
    }
}

// OpenSCAD turns an imported mesh into a solid for CSG only when it is closed; a base added
// under the drawing makes it do so. Thick tubes keep the meshes small and the test quick.
TEST(PmoRenderMesh, OpenScadAddsABaseToTheModel)
{
    const QString openscad = QStandardPaths::findExecutable(QStringLiteral("openscad"));
    if (openscad.isEmpty()) {
        GTEST_SKIP() << "openscad is not installed";
    }
    TempDir dir;
    // The second stroke goes back over half of the first, and the last one runs back through the
    // crossing point. The tubes thus overlap and cross in the middle of strokes, where joining
    // them is harder than at corners.
    const std::vector<Step> cross = {
        { vw, 60 }, { rw, 30 }, { re, 90 }, { vw, 30 }, { rw, 60 },
    };
    struct Case
    {
        const char* name;
        std::vector<Step> steps;
    };
    const Case cases[] = { { "square", kSquare }, { "crossing strokes", cross } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string input = writeDrawing(dir, "drawing.pmo", c.steps);
        const std::string model = dir.file("drawing.stl");
        const RunResult result = runPmoRender(args({ "--tube", "5", input, "-o", model }));
        ASSERT_EQ(result.exitCode, 0) << result.err;
        const std::string scad = dir.file("base.scad");
        // The stream is a temporary, closed at the end of this statement, so the script is
        // complete on disk before the program that reads it starts. The centred 2 mm plate, moved
        // down by 1, spans z from -2 to 0 and meets the model's flat bottom.
        std::ofstream(scad) << "union() { import(\"" << model
                            << "\"); translate([0, 0, -1]) cube([40, 40, 2], center = true); }\n";
        QProcess run;
        run.start(openscad,
                  { QStringLiteral("-o"), QString::fromStdString(dir.file("out.stl")),
                    QString::fromStdString(scad) });
        ASSERT_TRUE(run.waitForFinished(120000));
        const QString log = QString::fromLocal8Bit(run.readAllStandardError());
        EXPECT_EQ(run.exitCode(), 0) << log.toStdString();
        EXPECT_FALSE(log.contains(QStringLiteral("ERROR"))) << log.toStdString();
        // The log is searched as well as the exit code, so that a complaint about an open mesh
        // fails the test by itself.
        EXPECT_FALSE(log.contains(QStringLiteral("not closed"))) << log.toStdString();
    }
}

namespace {

// A walk in space of n steps, from a simple generator of its own so that it is the same
// everywhere.
std::vector<Step> spaceWalk(int n)
{
    std::vector<Step> walk;
    // A fixed seed, so each call with the same n yields the same walk.
    std::uint32_t state = 12345;
    const auto next = [&state](std::uint32_t range) {
        // The unsigned product wraps modulo 2^32 by definition. The low 8 bits are dropped because
        // in a generator of this kind they repeat after very few steps.
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % range;
    };
    for (int i = 0; i < n; ++i) {
        // Gives 1 to 8, the full range of the codes in the enum above.
        const std::uint8_t code = std::uint8_t(1 + next(8));
        const double angles[] = { 30, 45, 90, 144 };
        // Codes 1 and 2 get a length from 1 to 30, the others one of the four angles. This relies
        // on the enum's numbering. Colour and pen keep their defaults, so the walk has no gaps.
        walk.push_back({ code, code <= 2 ? double(1 + next(30)) : angles[next(4)] });
    }
    return walk;
}

} // namespace

// A model whose tubes would be too thin for the sampling its size needs, or too much work, is
// refused before the work starts, saying how to get under the limit.
TEST(PmoRenderMesh, AModelOfTooMuchWorkIsRefusedInTime)
{
    TempDir dir;
    const std::string input = writeDrawing(dir, "walk.pmo", spaceWalk(1000));
    const std::string output = dir.file("walk.stl");
    // No move is longer than 30 units, so 1000 steps at 3 mm per unit span at most 90000 mm. The
    // 100000 bed therefore never shrinks the model, and the thin tube has to be refused on its own
    // account.
    const RunResult result = runPmoRender(
        args({ "--tube", "0.1", "--scale", "3", "--bed", "100000", input, "-o", output }));
    EXPECT_EQ(result.exitCode, 2) << result.err;
    // The message has to name both ways out, a thicker tube and a smaller scale.
    EXPECT_NE(result.err.find("dickere Röhre"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("kleineren Maßstab"), std::string::npos) << result.err;
    EXPECT_FALSE(std::filesystem::exists(output));
    // As the message says: a thicker tube gets under it.
    const RunResult thicker = runPmoRender(
        args({ "--tube", "3", "--scale", "3", "--bed", "100000", input, "-o", output }));
    // Scale and bed are the same as before, so the tube alone, 3 instead of 0.1, makes the
    // difference.
    EXPECT_EQ(thicker.exitCode, 0) << thicker.err;
}

// Under a limit of address space a model is written or refused in words, "Zu wenig
// Arbeitsspeicher" with status 1 and no file, whichever step runs short: the threads that start,
// the level set, the mesher or the mesh. Never does the program end by a signal.
TEST(PmoRenderMesh, AModelBeyondTheAddressSpaceIsRefusedInWords)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's shadow memory needs more address space than any such limit";
#else
    TempDir dir;
    // Thin tubes give the walk many samples.
    const std::string input = writeDrawing(dir, "walk.pmo", spaceWalk(1000));
    int written = 0;
    int refused = 0;
    // The limits are in MiB. In between, either outcome is accepted, as where memory runs short
    // may vary; only the manner of failing is fixed.
    for (const int megabytes : { 140, 180, 220, 260, 300, 2000 }) {
        SCOPED_TRACE(megabytes);
        const std::string output = dir.file("walk.stl");
        QProcess process;
        // Runs in the child process between fork and exec, so the limit holds for the program and
        // not for the test itself. It must be set before start. Soft and hard limit are equal, so
        // an ordinary process cannot raise it again.
        process.setChildProcessModifier([megabytes] {
            const rlimit limit { rlim_t(megabytes) << 20, rlim_t(megabytes) << 20 };
            setrlimit(RLIMIT_AS, &limit);
        });
        process.start(QStringLiteral(PMO_RENDER_PATH),
                      args({ "--tube", "0.5", input, "-o", output }));
        ASSERT_TRUE(process.waitForFinished(120000));
        const std::string err = process.readAllStandardError().toStdString();
        // Comes before the exit code is read, since that code has no meaning after a crash.
        ASSERT_EQ(process.exitStatus(), QProcess::NormalExit) << err;
        if (process.exitCode() == 0) {
            ++written;
            EXPECT_TRUE(readStl(output).wellFormed);
            // Removed so that the next, possibly refused, run finds no file of this one; its check
            // for a missing output would fail otherwise.
            std::filesystem::remove(output);
        } else {
            ++refused;
            EXPECT_EQ(process.exitCode(), 1) << err;
            EXPECT_NE(err.find("Zu wenig Arbeitsspeicher"), std::string::npos) << err;
            EXPECT_FALSE(std::filesystem::exists(output));
        }
    }
    // The tightest limit is too tight, the widest wide enough.
    EXPECT_GT(refused, 0);
    EXPECT_GT(written, 0);
#endif
}
