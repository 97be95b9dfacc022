// The STL's size limit, tried on a small model with a small limit.
#include "tests/commands/TempDir.h"
#include "tools/MeshOutput.h"
#include "tools/PmoRender.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

namespace {

// A square of four 100-unit sides: four prisms of 44 facets, four balls of 120.
constexpr std::uint64_t kSquareFacets = 4 * 44 + 4 * 120;

void drawSquare(tpumoliste& liste)
{
    for (int side = 0; side < 4; ++side) {
        liste.anfuegen(tbefehl { 1, 100, clBlack, true });
        liste.anfuegen(tbefehl { 3, 90, clBlack, true });
    }
}

} // namespace

TEST(MeshOutput, AnStlBeyondTheLimitIsRefusedBeforeAnythingIsWritten)
{
    TempDir dir;
    tpumoliste liste;
    drawSquare(liste);
    RenderOptions options;
    options.format = OutputFormat::stl;
    const std::string path = dir.file("square.stl");

    std::ostringstream err;
    EXPECT_EQ(saveMesh(liste, options, path, err, kSquareFacets - 1), kExitUsage);
    EXPECT_NE(err.str().find("656 facets, more than 655"), std::string::npos) << err.str();
    EXPECT_FALSE(std::filesystem::exists(path));

    std::ostringstream quiet;
    EXPECT_EQ(saveMesh(liste, options, path, quiet, kSquareFacets), kExitSuccess);
    EXPECT_EQ(quiet.str(), "");
    EXPECT_EQ(std::filesystem::file_size(path), 84 + 50 * kSquareFacets);
}
