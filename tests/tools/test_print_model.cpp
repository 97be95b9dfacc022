// The printable solid: one closed piece, flat on the bed, laid down and fitted.
#include "commands/MoveObserver.h"
#include "commands/Pumoliste_U.h"
#include "writers/DrawPicture.h"
#include "writers/MeshExport.h"
#include "writers/ModelLayout.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <numeric>
#include <set>
#include <sstream>

namespace {

using Triangle = std::array<std::uint32_t, 3>;

void appendSquare(tpumoliste& liste, double side, TColor colour = clBlack)
{
    for (int i = 0; i < 4; ++i) {
        liste.anfuegen(tbefehl { 1, side, colour, true });
        liste.anfuegen(tbefehl { 3, 90, colour, true });
    }
}

// Three pentagrams turned about the first ray: a star in space.
void appendSpaceStar(tpumoliste& liste)
{
    for (int plane = 0; plane < 3; ++plane) {
        for (int ray = 0; ray < 5; ++ray) {
            liste.anfuegen(tbefehl { 1, 120, clRed, true });
            liste.anfuegen(tbefehl { 3, 144, clRed, true });
        }
        liste.anfuegen(tbefehl { 7, 60, clRed, true });
    }
}

std::array<double, 3> corner(const SolidPart& part, std::uint32_t i)
{
    return { part.vertices[i][0], part.vertices[i][1], part.vertices[i][2] };
}

std::array<double, 3> crossOf(const SolidPart& part, const Triangle& t)
{
    const auto a = corner(part, t[0]), b = corner(part, t[1]), c = corner(part, t[2]);
    const double ux = b[0] - a[0], uy = b[1] - a[1], uz = b[2] - a[2];
    const double vx = c[0] - a[0], vy = c[1] - a[1], vz = c[2] - a[2];
    return { uy * vz - uz * vy, uz * vx - ux * vz, ux * vy - uy * vx };
}

// Measures of a mesh computed here from its triangles alone.
struct MeshFacts
{
    std::size_t badEdges = 0; // directed edges not used once, or without their reverse
    std::size_t duplicateFacets = 0;
    std::size_t flatFacets = 0; // of no area: slicers and CSG tools refuse them
    std::size_t pieces = 0;
    double volume = 0;
    double bottomArea = 0; // of the triangles lying in z = 0
    std::array<double, 3> low { INFINITY, INFINITY, INFINITY };
    std::array<double, 3> high { -INFINITY, -INFINITY, -INFINITY };
};

MeshFacts factsOf(const SolidPart& part)
{
    MeshFacts facts;
    std::map<std::pair<std::uint32_t, std::uint32_t>, int> edges;
    std::set<std::array<std::uint32_t, 3>> facets;
    std::vector<std::uint32_t> parent(part.vertices.size());
    std::iota(parent.begin(), parent.end(), 0u);
    const auto root = [&parent](std::uint32_t x) {
        while (parent[x] != x) {
            x = parent[x] = parent[parent[x]];
        }
        return x;
    };
    for (const Triangle& t : part.triangles) {
        for (int k = 0; k < 3; ++k) {
            ++edges[{ t[k], t[(k + 1) % 3] }];
            parent[root(t[k])] = root(t[(k + 1) % 3]);
        }
        std::array<std::uint32_t, 3> sorted = t;
        std::sort(sorted.begin(), sorted.end());
        if (!facets.insert(sorted).second) {
            ++facts.duplicateFacets;
        }
        const auto a = corner(part, t[0]);
        const auto n = crossOf(part, t);
        if (n[0] == 0 && n[1] == 0 && n[2] == 0) {
            ++facts.flatFacets;
        }
        facts.volume += (a[0] * n[0] + a[1] * n[1] + a[2] * n[2]) / 6;
        if (part.vertices[t[0]][2] == 0 && part.vertices[t[1]][2] == 0
            && part.vertices[t[2]][2] == 0) {
            facts.bottomArea += std::fabs(n[2]) / 2;
        }
    }
    for (const auto& [edge, count] : edges) {
        const auto reverse = edges.find({ edge.second, edge.first });
        if (count != 1 || reverse == edges.end() || reverse->second != 1) {
            ++facts.badEdges;
        }
    }
    std::set<std::uint32_t> roots;
    for (std::uint32_t i = 0; i < part.vertices.size(); ++i) {
        roots.insert(root(i));
        for (int axis = 0; axis < 3; ++axis) {
            facts.low[axis] = std::min<double>(facts.low[axis], part.vertices[i][axis]);
            facts.high[axis] = std::max<double>(facts.high[axis], part.vertices[i][axis]);
        }
    }
    facts.pieces = roots.size();
    return facts;
}

// Each tube of a 25 mm square rests on a strip 2 * sqrt(1 - 0.6^2) = 1.6 mm wide: the square's
// outline widened by 0.8 mm to each side covers 8 * 25 * 0.8 + (pi - 4) * 0.8^2 mm^2. The
// sampled face may lose up to half a sampling step along each of its borders.
const double kSquareFootprint = 8 * 25 * 0.8 + (std::numbers::pi - 4) * 0.8 * 0.8;
constexpr double kSquareBorders = 2 * 4 * 25;

// The surface keeps within this of the ideal tubes.
constexpr double kSurfaceTolerance = 0.05;

PrintModel squareModel(int times, double side = 100)
{
    tpumoliste liste;
    for (int i = 0; i < times; ++i) {
        appendSquare(liste, side);
    }
    return buildPrintModel(liste, PictureSettings {}, TubeSettings {}, false);
}

// The points the replay passes through, gathered here for an independent look at heights.
class PointLog : public MoveObserver
{
public:
    void moved(const TurtleMove& m) override
    {
        if (m.penDown) {
            points.push_back(m.from);
            points.push_back(m.to);
        }
    }
    std::vector<tvektor> points;
};

} // namespace

TEST(PrintModel, ASquareIsOneClosedPieceFlatOnTheBed)
{
    const PrintModel model = squareModel(1);
    ASSERT_FALSE(model.empty);
    ASSERT_EQ(model.parts.size(), 1u);
    const MeshFacts facts = factsOf(model.parts[0]);
    EXPECT_EQ(facts.badEdges, 0u);
    EXPECT_EQ(facts.duplicateFacets, 0u);
    EXPECT_EQ(facts.flatFacets, 0u);
    EXPECT_EQ(facts.pieces, 1u);
    // 100 units at 0.25 mm: a 25 mm square of 2 mm tubes, cut 0.4 mm above its bottom.
    const std::array<double, 3> low { -13.5, -13.5, 0 };
    const std::array<double, 3> high { 13.5, 13.5, 1.6 };
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_NEAR(facts.low[axis], low[axis], kSurfaceTolerance) << axis;
        EXPECT_NEAR(facts.high[axis], high[axis], kSurfaceTolerance) << axis;
    }
    EXPECT_EQ(facts.low[2], 0.0);
    EXPECT_LE(facts.bottomArea, kSquareFootprint + 1e-6);
    EXPECT_GE(facts.bottomArea, kSquareFootprint - kSquareBorders * model.voxel / 2);
    // The cross-section of a cut tube: a disc less the cap of 0.4 mm, over 4 sides of 25 mm,
    // less the overlaps at the corners (at most 4 squares of the diameter).
    const double section = std::numbers::pi - (std::acos(0.6) - 0.6 * 0.8);
    EXPECT_NEAR(facts.volume, section * 100, 4 * 4 * 1.6 + 100 * 2 * std::numbers::pi * 0.05);
}

TEST(PrintModel, ARetracedSquareGivesTheSolidOfOneSquare)
{
    const MeshFacts once = factsOf(squareModel(1).parts.at(0));
    const MeshFacts twice = factsOf(squareModel(2).parts.at(0));
    // The sampled surface of each lies within kSurfaceTolerance of the same ideal tubes.
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_NEAR(twice.low[axis], once.low[axis], kSurfaceTolerance);
        EXPECT_NEAR(twice.high[axis], once.high[axis], kSurfaceTolerance);
    }
    EXPECT_NEAR(twice.volume, once.volume, once.volume * 1e-2);
    EXPECT_NEAR(twice.bottomArea, once.bottomArea, once.bottomArea * 1e-2);
    EXPECT_EQ(twice.pieces, 1u);
    EXPECT_EQ(twice.badEdges, 0u);
}

TEST(PrintModel, AStarInSpaceLiesAtTheLeastHeightOfTheCandidates)
{
    tpumoliste liste;
    appendSpaceStar(liste);
    PointLog log;
    drawPicture(liste, PictureSettings {}, RedrawObservers { nullptr, &log });
    PrintStrokes strokes;
    drawPicture(liste, PictureSettings {}, RedrawObservers { nullptr, &strokes });
    double least = INFINITY;
    double viewHeight = 0;
    for (const tvektor& up : upCandidates(strokes.points(), strokes.strokes())) {
        double low = INFINITY, high = -INFINITY;
        for (const tvektor& p : log.points) {
            const double h = p.x * up.x + p.y * up.y + p.z * up.z;
            low = std::min(low, h);
            high = std::max(high, h);
        }
        least = std::min(least, high - low);
        if (up.z == 1) {
            viewHeight = high - low;
        }
    }
    // Thick tubes keep the mesh small and the test quick; the surface then keeps within 0.1 mm.
    TubeSettings thick;
    thick.tube = 4;
    const double tolerance = 0.1;
    const PrintModel model = buildPrintModel(liste, PictureSettings {}, thick, false);
    ASSERT_FALSE(model.layout.scaledToFit);
    const MeshFacts facts = factsOf(model.parts.at(0));
    EXPECT_NEAR(facts.high[2], least * 0.25 + 3.2, tolerance);
    EXPECT_EQ(facts.badEdges, 0u);
    EXPECT_EQ(facts.duplicateFacets, 0u);
    EXPECT_EQ(facts.flatFacets, 0u);

    TubeSettings asSeen = thick;
    asSeen.orient = false;
    const PrintModel kept = buildPrintModel(liste, PictureSettings {}, asSeen, false);
    EXPECT_NEAR(factsOf(kept.parts.at(0)).high[2], viewHeight * 0.25 + 3.2, tolerance);
}

TEST(PrintModel, ADrawingInATiltedPlaneIsLaidFlat)
{
    tpumoliste liste;
    liste.anfuegen(tbefehl { 6, 37, clBlack, true }); // khi: pitch out of the screen's plane
    liste.anfuegen(tbefehl { 8, 20, clBlack, true }); // nli: and roll
    appendSquare(liste, 100);
    const PrintModel model = buildPrintModel(liste, PictureSettings {}, TubeSettings {}, false);
    EXPECT_TRUE(model.layout.planar);
    EXPECT_GT(model.layout.turnDegrees, 0);
    const MeshFacts facts = factsOf(model.parts.at(0));
    EXPECT_NEAR(facts.high[2], 1.6, kSurfaceTolerance);
    // Its sampling grid no longer runs along the sides; the face keeps its size all the same.
    EXPECT_LE(facts.bottomArea, kSquareFootprint + 1e-6);
    EXPECT_GE(facts.bottomArea, kSquareFootprint - kSquareBorders * model.voxel / 2);
}

TEST(PrintModel, FittingScalesDownNeverUp)
{
    struct Case
    {
        const char* name;
        double side;
        double expectedSide; // millimetres, with the tube
        bool scaled;
    };
    const Case cases[] = {
        { "900 units would be 227 mm: scaled into the 180 mm bed", 900, 180, true },
        { "a small square keeps 0.25 mm per unit", 40, 12, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tpumoliste liste;
        appendSquare(liste, c.side);
        TubeSettings tubes;
        tubes.tube = 4; // coarse sampling keeps the test quick
        const PrintModel model = buildPrintModel(liste, PictureSettings {}, tubes, false);
        EXPECT_EQ(model.layout.scaledToFit, c.scaled);
        const MeshFacts facts = factsOf(model.parts.at(0));
        const double expected = c.scaled ? c.expectedSide : c.side * 0.25 + 4;
        EXPECT_NEAR(facts.high[0] - facts.low[0], expected, 2 * kSurfaceTolerance);
        EXPECT_NEAR(facts.high[1] - facts.low[1], expected, 2 * kSurfaceTolerance);
        EXPECT_NEAR(model.layout.size[0], expected, 1e-9);
    }
}

TEST(PrintModel, NoLineNothingToPrint)
{
    tpumoliste liste;
    liste.anfuegen(tbefehl { 3, 90, clBlack, true });
    liste.anfuegen(tbefehl { 1, 50, clBlack, false }); // pen up
    liste.anfuegen(tbefehl { 1, 0, clBlack, true }); // no length
    EXPECT_TRUE(buildPrintModel(liste, PictureSettings {}, TubeSettings {}, false).empty);
}

TEST(PrintModel, ThreeMfHoldsOneObjectPerPenColour)
{
    tpumoliste liste;
    appendSquare(liste, 60, clRed);
    liste.anfuegen(tbefehl { 3, 45, clBlue, true });
    liste.anfuegen(tbefehl { 1, 60, clBlue, true });
    const PrintModel model = buildPrintModel(liste, PictureSettings {}, TubeSettings {}, true);
    ASSERT_EQ(model.parts.size(), 2u);
    std::ostringstream out;
    write3mfModel(out, model);
    const std::string bytes = out.str();

    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    ASSERT_NE(source, nullptr);
    zip_t* archive = zip_open_from_source(source, ZIP_RDONLY, &error);
    ASSERT_NE(archive, nullptr);
    std::string xml;
    zip_file_t* file = zip_fopen(archive, "3D/3dmodel.model", 0);
    ASSERT_NE(file, nullptr);
    char chunk[4096];
    zip_int64_t n = 0;
    while ((n = zip_fread(file, chunk, sizeof chunk)) > 0) {
        xml.append(chunk, n);
    }
    zip_fclose(file);
    EXPECT_GE(zip_name_locate(archive, "[Content_Types].xml", 0), 0);
    EXPECT_GE(zip_name_locate(archive, "_rels/.rels", 0), 0);
    zip_close(archive);
    zip_error_fini(&error);

    const auto count = [&xml](const std::string& what) {
        std::size_t found = 0;
        for (std::size_t at = xml.find(what); at != std::string::npos;
             at = xml.find(what, at + 1)) {
            ++found;
        }
        return found;
    };
    EXPECT_EQ(count("<object "), 2u);
    EXPECT_EQ(count("<item "), 2u);
    EXPECT_EQ(count("displaycolor=\"#FF0000\""), 1u);
    EXPECT_EQ(count("displaycolor=\"#0000FF\""), 1u);
    EXPECT_EQ(count("<triangle "), model.triangleCount());
    for (const SolidPart& part : model.parts) {
        const MeshFacts facts = factsOf(part);
        EXPECT_EQ(facts.badEdges, 0u);
        EXPECT_GT(facts.volume, 0);
    }
}
