// The drawing's 3D path out of the built program: OBJ lines and printable STL tubes.
#include "tests/support/FileTestSupport.h"
#include "tests/support/TempDir.h"
#include "tests/tools/PmoRenderProcess.h"

#include "platform/Colors.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

enum : std::uint8_t { vw = 1, rw = 2, re = 3, li = 4, kvo = 5, khi = 6, nre = 7, nli = 8 };

struct Step
{
    std::uint8_t code;
    double value;
    TColor colour = clBlack;
    bool pen = true;
};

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
    bool wellFormed = false;
    std::uint32_t count = 0;
    std::array<float, 3> low { 0, 0, 0 };
    std::array<float, 3> high { 0, 0, 0 };
};

std::uint32_t littleEndian32(const Bytes& bytes, std::size_t at)
{
    return bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16)
        | (static_cast<std::uint32_t>(bytes[at + 3]) << 24);
}

StlModel readStl(const std::string& path)
{
    StlModel model;
    const std::optional<Bytes> bytes = readBytes(path);
    if (!bytes || bytes->size() < 84) {
        return model;
    }
    model.count = littleEndian32(*bytes, 80);
    if (bytes->size() != 84 + 50 * static_cast<std::size_t>(model.count)) {
        return model;
    }
    model.low = { INFINITY, INFINITY, INFINITY };
    model.high = { -INFINITY, -INFINITY, -INFINITY };
    for (std::size_t facet = 0; facet < model.count; ++facet) {
        for (std::size_t corner = 0; corner < 3; ++corner) {
            for (std::size_t axis = 0; axis < 3; ++axis) {
                const std::size_t at = 84 + 50 * facet + 12 + 12 * corner + 4 * axis;
                const std::uint32_t bits = littleEndian32(*bytes, at);
                float value = 0;
                std::memcpy(&value, &bits, sizeof value);
                model.low[axis] = std::min(model.low[axis], value);
                model.high[axis] = std::max(model.high[axis], value);
            }
        }
    }
    model.wellFormed = true;
    return model;
}

// Facets of one segment's prism and of one joint ball, counted by hand: 12 sides of two
// triangles and two 12-gons of 10 triangles; 12 triangles round each pole and 4 bands of 12
// cells of two triangles.
constexpr std::uint32_t kPrism = 12 * 2 + 2 * 10;
constexpr std::uint32_t kBall = 2 * 12 + 4 * 12 * 2;

const std::vector<Step> kSquare = {
    { vw, 100 }, { re, 90 }, { vw, 100 }, { re, 90 },
    { vw, 100 }, { re, 90 }, { vw, 100 }, { re, 90 },
};

// Three pentagrams turned about the first ray, a star in space.
std::vector<Step> spaceStar()
{
    std::vector<Step> steps;
    for (int plane = 0; plane < 3; ++plane) {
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

TEST(PmoRenderMesh, ObjOfAHandComputedPath)
{
    TempDir dir;
    const std::string input = writeDrawing(
        dir, "hand.pmo", { { vw, 100 }, { re, 90 }, { vw, 100 }, { kvo, 90 }, { vw, 100 } });
    struct Case
    {
        const char* name;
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
    EXPECT_EQ(readText(dir.file("colours.mtl")),
              "# Zozazurozi pen colours\n"
              "\nnewmtl clRed\nKd 1 0 0\n"
              "\nnewmtl clBlue\nKd 0 0 1\n");
}

TEST(PmoRenderMesh, StlOfASquareHasItsFacetsAndItsBoundingBox)
{
    TempDir dir;
    const std::string input = writeDrawing(dir, "square.pmo", kSquare);
    struct Case
    {
        const char* name;
        std::vector<std::string> options;
        double side; // millimetres
        double radius;
    };
    const Case cases[] = {
        { "defaults: 0.25 mm per unit, 2 mm tube", {}, 25, 1 },
        { "scale and tube", { "--scale", "0.5", "--tube", "3" }, 50, 1.5 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList run = args({ input, "-o", dir.file("square.stl") });
        for (const std::string& o : c.options) {
            run << QString::fromStdString(o);
        }
        const RunResult result = runPmoRender(run);
        ASSERT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(result.err, "");
        const StlModel model = readStl(dir.file("square.stl"));
        ASSERT_TRUE(model.wellFormed);
        // Four sides, and a ball at each corner, the closing one included.
        EXPECT_EQ(model.count, 4 * kPrism + 4 * kBall);
        // The square runs right, then down (re turns towards -y), in the plane z = 0. The balls'
        // corners reach 4 (2 - sqrt 3) tube radii out along the axes, beyond the tubes.
        const double reach = 4 * (2 - std::sqrt(3.0)) * c.radius;
        const std::array<double, 3> low { -reach, -c.side - reach, -reach };
        const std::array<double, 3> high { c.side + reach, reach, reach };
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_NEAR(model.low[axis], low[axis], 1e-4) << "axis " << axis;
            EXPECT_NEAR(model.high[axis], high[axis], 1e-4) << "axis " << axis;
        }
    }
}

TEST(PmoRenderMesh, StlLeavesOutWhatCannotBePrintedAndSaysHowMuch)
{
    TempDir dir;
    // 4e6 + 4 units are 1000001 mm at the default scale, beyond the model's reach.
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
    EXPECT_NE(result.err.find("2 segments"), std::string::npos) << result.err;
    const StlModel model = readStl(dir.file("far.stl"));
    ASSERT_TRUE(model.wellFormed);
    // The two 100-unit strokes remain, not joined: the far one lay between them.
    EXPECT_EQ(model.count, 2 * kPrism);
}

TEST(PmoRenderMesh, FolderOutputWritesEachDrawing)
{
    TempDir dir;
    std::filesystem::create_directory(dir.file("out"));
    const std::string square = writeDrawing(dir, "square.pmo", kSquare);
    const std::string star = writeDrawing(dir, "star.pmo", spaceStar());
    RunResult result
        = runPmoRender(args({ "--format", "stl", square, star, "-o", dir.file("out") + "/" }));
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(readStl(dir.file("out/square.stl")).count, 4 * kPrism + 4 * kBall);
    // 15 rays in one run: a ball between each two and one where the last comes back.
    EXPECT_EQ(readStl(dir.file("out/star.stl")).count, 15 * kPrism + 15 * kBall);

    result = runPmoRender(args({ "--format", "obj", square, star, "-o", dir.file("out") + "/" }));
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(readText(dir.file("out/square.obj")).find("mtllib square.mtl\n"), std::string::npos);
    EXPECT_NE(readText(dir.file("out/star.mtl")).find("newmtl clRed\nKd 1 0 0\n"),
              std::string::npos);
}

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
    };
    const Case cases[] = {
        { "square", kSquare },
        { "star in space", spaceStar() },
        { "strokes with pen-up gaps", kGaps },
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
        ASSERT_TRUE(check.waitForFinished(60000));
        ASSERT_EQ(check.exitCode(), 0);
        const QString report = QString::fromLocal8Bit(check.readAllStandardOutput());
        constexpr std::array<const char*, 7> kMustBeZero = {
            "Degenerate facets", "Edges fixed",     "Facets removed", "Facets added",
            "Facets reversed",   "Backwards edges", "Normals fixed",
        };
        for (const char* line : kMustBeZero) {
            const QRegularExpression pattern(QString::fromLatin1(line)
                                             + QStringLiteral(R"(\s*:\s*(\d+))"));
            const QRegularExpressionMatch match = pattern.match(report);
            ASSERT_TRUE(match.hasMatch()) << line << " missing in\n" << report.toStdString();
            EXPECT_EQ(match.captured(1), QStringLiteral("0")) << line;
        }
    }
}
