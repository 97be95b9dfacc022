/*
 * Checks the include graph that unitGraph builds from a source tree and the circles that the
 * function of that name finds in it. A unit goes by the path of its header below the root, and
 * what a source file includes counts for the headers it implements, so a circle can exist where no
 * header includes another. The first test writes small trees to disk and reads them back, the
 * second runs the same two calls on the program's own folders, and the last leaves the graph aside
 * and scans files line by line.
 */
#include "IncludeUnits.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using include_units::circles;
using include_units::unitGraph;

struct TreeCase
{
    const char* name;
    std::vector<std::pair<std::string, std::string>> files; // path below the root, text
    // One text per circle, its headers joined by " <-> "; empty where the tree must have none.
    std::vector<std::string> expected;
};

const TreeCase kTreeCases[] = {
    { "a header implemented in a file that also implements the header using it",
      { { "lib/List.h", "#pragma once\nclass List\n{\n};\n" },
        { "lib/List.cpp", "#include \"lib/List.h\"\n" },
        { "lib/Reader.h", "#pragma once\nclass Reader\n{\n};\n" },
        { "lib/File.cpp",
          "#include \"lib/Reader.h\"\n#include \"lib/List.h\"\n\n"
          "void List::open()\n{\n}\n\nReader::Reader(int n)\n{\n}\n" } },
      { "lib/List.h <-> lib/Reader.h" } },
    { "a header whose namesake source includes the header that includes it",
      { { "lib/A.h", "#pragma once\n#include \"lib/B.h\"\nstruct A {};\n" },
        { "lib/B.h", "#pragma once\nstruct B;\n" },
        { "lib/B.cpp", "#include \"lib/B.h\"\n#include \"lib/A.h\"\n" } },
      { "lib/A.h <-> lib/B.h" } },
    { "a circle over three units in two folders",
      { { "a/X.h", "#pragma once\n#include \"b/Y.h\"\n" },
        { "b/Y.h", "#pragma once\n" },
        { "b/Y.cpp", "#include \"b/Y.h\"\n#include \"b/Z.h\"\n" },
        { "b/Z.h", "#pragma once\n" },
        { "b/Z.cpp", "#include \"a/X.h\"\n" } },
      { "a/X.h <-> b/Y.h <-> b/Z.h" } },
    { "each header implemented in its own file, using the other one way",
      { { "lib/List.h", "#pragma once\nclass List\n{\n};\n" },
        { "lib/List.cpp",
          "#include \"lib/List.h\"\n#include \"lib/Reader.h\"\n"
          "#include \"lib/Reading.h\"\n\nvoid List::open()\n{\n}\n" },
        { "lib/Reader.h", "#pragma once\nclass Reader\n{\n};\n" },
        { "lib/Reader.cpp",
          "#include \"lib/Reader.h\"\n#include \"lib/Reading.h\"\n\n"
          "Reader::Reader(int n)\n{\n}\n" },
        { "lib/Reading.h", "#pragma once\nstruct Opened\n{\n};\n" },
        { "lib/Reading.cpp", "#include \"lib/Reading.h\"\n" } },
      {} },
    { "a call to another class in an initialiser is no definition",
      { { "lib/A.h", "#pragma once\nclass A\n{\n};\n" },
        { "lib/B.h", "#pragma once\n#include \"lib/A.h\"\nclass B\n{\n};\n" },
        { "lib/A.cpp", "#include \"lib/A.h\"\n" },
        { "lib/Use.cpp",
          "#include \"lib/B.h\"\nconst int x = A::make(1);\n"
          "int f() { return B::size(); }\n" } },
      {} },
};

TEST(IncludeUnits, FindsTheCirclesOfSmallTrees)
{
    for (const TreeCase& c : kTreeCases) {
        SCOPED_TRACE(c.name);
        // Made inside the loop, so that the lib/List.h of one tree is not left lying in the next.
        TempDir root;
        ASSERT_TRUE(root.valid());
        for (const auto& [path, text] : c.files) {
            // An ofstream does not create missing folders, so the parent must exist before the
            // file is opened.
            std::filesystem::create_directories(
                std::filesystem::path(root.file(path)).parent_path());
            // The stream is a temporary: it is closed, and its text flushed, at the end of this
            // statement, before unitGraph reads the tree.
            std::ofstream(root.file(path)) << text;
        }
        // The same three folders are asked for in each case, although the first tree, for example,
        // has only lib: a folder that is not there must not count as an error.
        EXPECT_EQ(circles(unitGraph(root.path(), { "a", "b", "lib" })), c.expected);
    }
}

// No circle runs through the turtle, the command list with its engine and file reading, the
// drawing document, the writers, the window or pmo-render, however their headers are
// implemented.
TEST(IncludeUnits, TheProgramHasNoCircle)
{
    const std::vector<std::string> folders
        = { "turtle", "commands", "engine", "files", "document", "writers", "ui", "tools" };
    const include_units::Graph graph = unitGraph(ZOZ_SOURCE_DIR, folders);
    // An empty graph has no circles either, so without these three checks a wrong root or folder
    // name would let the test pass.
    ASSERT_GT(graph.size(), 50u) << "the sources were not found under " << ZOZ_SOURCE_DIR;
    ASSERT_TRUE(graph.count("commands/Pumoliste_U.h"));
    ASSERT_TRUE(graph.count("ui/Vezodoziri3_U.h"));
    EXPECT_EQ(circles(graph), std::vector<std::string> {});
}

// The drawing document is built for every front end: nothing in it may need the toolkit.
TEST(IncludeUnits, TheDocumentNeedsNoToolkit)
{
    const std::filesystem::path folder = std::filesystem::path(ZOZ_SOURCE_DIR) / "document";
    std::size_t files = 0;
    // Looks at the direct entries of the folder only; it does not go down into subfolders.
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::ifstream in(entry.path());
        std::string line;
        ++files;
        while (std::getline(in, line)) {
            // The Qt include must start the line, while the other three texts count wherever they
            // stand, even inside a comment.
            const bool toolkit = line.rfind("#include <Q", 0) == 0
                || line.find("Qt6::") != std::string::npos
                || line.find("\"qtpicture/") != std::string::npos
                || line.find("\"ui/") != std::string::npos;
            EXPECT_FALSE(toolkit) << entry.path() << ": " << line;
        }
    }
    // Guards against a loop that found next to nothing and so had nothing to object to.
    EXPECT_GT(files, 3u);
}

} // namespace
