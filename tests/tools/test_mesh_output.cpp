// The STL's size limit, tried on a small model with a small limit.
#include "tests/support/TempDir.h"
#include "tests/support/TextComparison.h"
#include "tools/MeshOutput.h"
#include "tools/PmoRender.h"
#include "tools/RenderOptions.h"
#include "writers/ModelReplay.h"
#include "writers/OutputFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Four sides and four right turns of 90 degrees bring the turtle back to its start place and
// heading, apart from rounding, so a caller can go on drawing from there.
void drawSquare(tpumoliste& liste)
{
    for (int side = 0; side < 4; ++side) {
        liste.anfuegen(tbefehl { 1, 100, clBlack, true });
        liste.anfuegen(tbefehl { 3, 90, clBlack, true });
    }
}

} // namespace

// The limit comes from the model itself: a first run without a limit tells the facet count, then
// the same drawing is saved with a limit one below that count and with one equal to it.
TEST(MeshOutput, AnStlBeyondTheLimitIsRefusedBeforeAnythingIsWritten)
{
    TempDir dir;
    tpumoliste liste;
    drawSquare(liste);
    RenderOptions options;
    options.format = OutputFormat::stl;
    const std::string first = dir.file("first.stl");
    std::ostringstream report;
    ASSERT_EQ(saveMesh(liste, options, first, report), kExitSuccess);
    // The square lies flat, so its height of 1.6 mm is the thickness of the line alone.
    EXPECT_NE(report.str().find("model 27.0 x 27.0 x 1.6 mm"), std::string::npos) << report.str();
    // A binary STL has an 80-byte header, a 4-byte facet count and 50 bytes per facet. A file of
    // 684 bytes would thus hold (684 - 84) / 50 = 12 facets.
    const std::uint64_t facets = (std::filesystem::file_size(first) - 84) / 50;

    // This name is different from the first file's, so a file found under it later can only come
    // from the calls below.
    const std::string path = dir.file("square.stl");
    std::ostringstream err;
    // One facet too many counts as a usage error, not as a file error.
    EXPECT_EQ(saveMesh(liste, options, path, err, facets - 1), kExitUsage);
    EXPECT_NE(
        err.str().find(std::to_string(facets) + " facets, more than " + std::to_string(facets - 1)),
        std::string::npos)
        << err.str();
    EXPECT_FALSE(std::filesystem::exists(path));

    // The limit is inclusive: a model with exactly that many facets is written in full, under the
    // name that was refused before.
    std::ostringstream atLimit;
    EXPECT_EQ(saveMesh(liste, options, path, atLimit, facets), kExitSuccess);
    EXPECT_EQ(std::filesystem::file_size(path), 84 + 50 * facets);
}

TEST(MeshOutput, ADrawingWithoutALineIsNotWritten)
{
    TempDir dir;
    tpumoliste liste;
    // The single move has its pen up, so the list is not empty and yet leaves nothing to print.
    liste.anfuegen(tbefehl { 1, 100, clBlack, false });
    RenderOptions options;
    for (const OutputFormat format : { OutputFormat::stl, OutputFormat::threeMf }) {
        options.format = format;
        // Both formats can use the same name because neither round may leave a file there.
        const std::string path = dir.file("empty");
        std::ostringstream err;
        EXPECT_EQ(saveMesh(liste, options, path, err), kExitFileError);
        EXPECT_NE(err.str().find("nothing to print: the drawing has no line"), std::string::npos)
            << err.str();
        EXPECT_FALSE(std::filesystem::exists(path));
    }
}

namespace {

// A small 3D drawing in two colours: a square, a climb and a red square beside it.
void drawTwoColouredBox(tpumoliste& liste)
{
    drawSquare(liste);
    // Pitching up by 90 degrees, climbing 60 and pitching down by 90 puts the second square
    // parallel to the first, 60 units away. It turns left where the first turned right, so it lies
    // on the other side of the starting heading.
    liste.anfuegen(tbefehl { 6, 90, clBlack, true });
    liste.anfuegen(tbefehl { 1, 60, clBlack, true });
    liste.anfuegen(tbefehl { 5, 90, clBlack, true });
    for (int side = 0; side < 4; ++side) {
        liste.anfuegen(tbefehl { 1, 80, clRed, true });
        liste.anfuegen(tbefehl { 4, 90, clRed, true });
    }
}

// Binary mode keeps line ends as they are on disk, which a comparison byte by byte needs. A file
// that cannot be opened gives an empty string.
std::string bytesOf(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string extensionOf(OutputFormat format)
{
    return format == OutputFormat::obj ? ".obj" : format == OutputFormat::stl ? ".stl" : ".3mf";
}

} // namespace

// Every model written together comes from one replay of the drawing, and each file is the one
// written alone from a replay of its own. (3MF packages carry the time of writing, so their
// reports are compared, not their bytes.)
TEST(MeshOutput, ModelsWrittenTogetherShareOneReplay)
{
    using F = OutputFormat;
    // The cases cover each format alone and mixed orders, with the OBJ first as well as in the
    // middle, since the order of the targets decides the order of the reports.
    const std::vector<std::vector<F>> cases = {
        { F::stl },         { F::threeMf },         { F::obj },
        { F::obj, F::stl }, { F::stl, F::threeMf }, { F::threeMf, F::obj, F::stl },
    };
    tpumoliste liste;
    drawTwoColouredBox(liste);
    RenderOptions options;
    options.viewX = 20;
    options.viewY = 35;
    options.tube = 8; // few surface samples: quick models
    options.scale = 0.05;
    TempDir dir;
    std::filesystem::create_directory(dir.file("together"));
    std::filesystem::create_directory(dir.file("alone"));
    for (std::size_t c = 0; c < cases.size(); ++c) {
        SCOPED_TRACE("case " + std::to_string(c));
        const MoveReplay replay = movesOf(liste, options);
        // The wrapper counts how often the drawing is replayed and passes the observer on. It
        // holds the counter and the replay by reference, so both must outlive the call to
        // saveMeshes.
        int replays = 0;
        const MoveReplay counted = [&replays, &replay](MoveObserver& observer) {
            ++replays;
            replay(observer);
        };
        std::vector<MeshTarget> targets;
        for (const F format : cases[c]) {
            // The base name is the case number in both folders. An OBJ names its material file in
            // its text, so different base names would make the bytes differ.
            targets.push_back(
                { format, dir.file("together/" + std::to_string(c) + extensionOf(format)) });
        }
        std::ostringstream together;
        ASSERT_EQ(saveMeshes(counted, options, targets, together), kExitSuccess) << together.str();
        EXPECT_EQ(replays, 1);

        std::string reports;
        for (const MeshTarget& target : targets) {
            // View, tube and scale are copied from the shared options and just the format is set,
            // so any difference in the result comes from writing together.
            RenderOptions alone = options;
            alone.format = target.format;
            const std::string path
                = dir.file("alone/" + std::to_string(c) + extensionOf(target.format));
            std::ostringstream report;
            ASSERT_EQ(saveMesh(liste, alone, path, report), kExitSuccess) << report.str();
            std::string line = report.str();
            // A report may name its file, so the path of the lone file is exchanged for the path
            // of the shared one: alone/3.stl becomes together/3.stl. The loop ends because the new
            // path does not contain the old one.
            for (std::size_t at; (at = line.find(path)) != std::string::npos;)
                line.replace(at, path.size(), target.path);
            reports += line;
            if (target.format != F::threeMf) {
                EXPECT_EQ(bytesOf(target.path), bytesOf(path)) << target.path;
            }
            // An OBJ comes with a second file for its materials, which has to match as well.
            if (target.format == F::obj) {
                EXPECT_EQ(bytesOf(materialPathFor(target.path)), bytesOf(materialPathFor(path)));
            }
        }
        // An OBJ reports nothing; each model its line, in the targets' order.
        EXPECT_EQ(together.str(), reports);
    }
}

// An OBJ that cannot be written does not take the models beside it along, nor cost a second
// replay.
TEST(MeshOutput, AModelBesideARefusedObjIsStillWrittenFromOneReplay)
{
    tpumoliste liste;
    drawTwoColouredBox(liste);
    RenderOptions options;
    options.tube = 8;
    options.scale = 0.05;
    TempDir dir;
    // A folder that already has the name of the material file keeps that file from being written,
    // which makes the OBJ fail while the STL beside it can still succeed.
    std::filesystem::create_directory(dir.file("box.mtl"));
    const MoveReplay replay = movesOf(liste, options);
    int replays = 0;
    const MoveReplay counted = [&replays, &replay](MoveObserver& observer) {
        ++replays;
        replay(observer);
    };
    std::ostringstream err;
    // The call reports the file error although one of its two models was written, so this status
    // does not mean that nothing is on disk.
    EXPECT_EQ(saveMeshes(counted, options,
                         { { OutputFormat::obj, dir.file("box.obj") },
                           { OutputFormat::stl, dir.file("box.stl") } },
                         err),
              kExitFileError);
    EXPECT_EQ(replays, 1);
    // The OBJ must not stay behind without its material file.
    EXPECT_FALSE(std::filesystem::exists(dir.file("box.obj")));
    RenderOptions stl = options;
    stl.format = OutputFormat::stl;
    std::ostringstream alone;
    ASSERT_EQ(saveMesh(liste, stl, dir.file("alone.stl"), alone), kExitSuccess);
    // The failure beside it must not change the STL, so it is compared with one saved alone.
    EXPECT_EQ(bytesOf(dir.file("box.stl")), bytesOf(dir.file("alone.stl")));
}

namespace {

std::string fileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The order in which a folder is listed is not specified; a set sorts the names and makes the
// result comparable.
std::set<std::string> folderEntries(const std::string& folder)
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

} // namespace

// Lines of every length, more than one 64 KiB piece in all; counts how often it runs.
struct LineWriter
{
    std::string expected;
    int runs = 0;

    void operator()(std::ostream& out)
    {
        ++runs;
        // The writer may run more than once, and the expected text has to describe the latest run
        // alone rather than all runs joined.
        expected.clear();
        for (int i = 0; i < 20000; ++i) {
            // The remainder adds up to six letters: 8 gives 8x and 13 gives 13xxxxxx. All lines
            // together come to 168887 bytes, more than two pieces of 64 KiB.
            const std::string line = std::to_string(i) + std::string(i % 7, 'x') + '\n';
            out << line;
            expected += line;
        }
    }
};

TEST(StreamedOutput, AStreamRunsOnceIntoANewOrReplacingFile)
{
    TempDir dir;
    const std::string path = dir.file("out.txt");
    LineWriter fresh;
    // The reference wrapper lets the run change this object; with a copy, the counter and the
    // expected text here would stay untouched. An empty result means success.
    EXPECT_EQ(writeStreamedOutputFile(path, std::ref(fresh)), "");
    EXPECT_TRUE(sameText(fresh.expected, fileText(path)));
    EXPECT_EQ(fresh.runs, 1);

    const std::string old = fresh.expected;
    LineWriter replacing;
    EXPECT_EQ(writeStreamedOutputFile(path,
                                      [&replacing](std::ostream& out) {
                                          // The extra first line makes the new content differ from
                                          // the old, so a file left unreplaced would be noticed.
                                          out << "new\n";
                                          replacing(out);
                                      }),
              "");
    EXPECT_EQ(fileText(path), "new\n" + old);
    EXPECT_EQ(replacing.runs, 1);
    // No helper file may stay in the folder beside the finished one.
    EXPECT_EQ((std::set<std::string> { "out.txt" }), folderEntries(dir.path()));
}

TEST(StreamedOutput, AFileWithTwoNamesIsRewrittenInPlaceAfterTheStreamIsCounted)
{
    TempDir dir;
    const std::string path = dir.file("out.txt");
    const std::string other = dir.file("other.txt");
    // The temporary stream closes at the end of the statement, so the old text is on disk before
    // the second name is made.
    std::ofstream(path) << "old";
    std::filesystem::create_hard_link(path, other);

    // Counted once and written once, so that the size is checked before the old bytes go.
    LineWriter writer;
    EXPECT_EQ(writeStreamedOutputFile(path, std::ref(writer)), "");
    EXPECT_EQ(writer.runs, 2);
    EXPECT_TRUE(sameText(writer.expected, fileText(path)));
    // Both names must show the new text. Putting a new file in the place of the first name would
    // leave the old text under the second.
    EXPECT_TRUE(sameText(writer.expected, fileText(other)));

    // A writer that gives more the second time must not leave a cut or mixed file behind.
    int runs = 0;
    // The first run gives 1000 bytes and the second 2000, so the size that was counted no longer
    // fits what is being written.
    const std::string failure = writeStreamedOutputFile(
        path, [&runs](std::ostream& out) { out << std::string(++runs * 1000, 'y'); });
    EXPECT_NE(failure, "");
    // After the failure both names still hold the text of the successful write before it.
    EXPECT_TRUE(sameText(writer.expected, fileText(path)));
    EXPECT_TRUE(sameText(writer.expected, fileText(other)));
}
