// The printable solid: one closed piece, flat on the bed, laid down and fitted.
#include "commands/MoveObserver.h"
#include "commands/Pumoliste_U.h"
#include "writers/DrawPicture.h"
#include "writers/MeshExport.h"
#include "writers/ModelLayout.h"

#include <gtest/gtest.h>
#include <tbb/global_control.h>
#include <zip.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <numbers>
#include <numeric>
#include <set>
#include <sstream>
#include <tuple>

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
// sampled face keeps most of its edge: it may lose a quarter of a sampling step along each of
// its borders, and a facet may bridge each of the four inner corners within two steps.
const double kSquareFootprint = 8 * 25 * 0.8 + (std::numbers::pi - 4) * 0.8 * 0.8;
constexpr double kSquareBorders = 2 * 4 * 25;
constexpr double kInnerCorners = 4;

void expectSquareFootprint(double area, double voxel)
{
    EXPECT_LE(area, kSquareFootprint + kInnerCorners * (2 * voxel) * (2 * voxel));
    EXPECT_GE(area, kSquareFootprint - kSquareBorders * voxel / 4);
}

// The surface keeps within this of the ideal tubes.
constexpr double kTolerance = 0.05;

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
    const MeshFacts facts = factsOf(model.solid);
    EXPECT_EQ(facts.badEdges, 0u);
    EXPECT_EQ(facts.duplicateFacets, 0u);
    EXPECT_EQ(facts.flatFacets, 0u);
    EXPECT_EQ(facts.pieces, 1u);
    // 100 units at 0.25 mm: a 25 mm square of 2 mm tubes, cut 0.4 mm above its bottom.
    const std::array<double, 3> low { -13.5, -13.5, 0 };
    const std::array<double, 3> high { 13.5, 13.5, 1.6 };
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_NEAR(facts.low[axis], low[axis], kTolerance) << axis;
        EXPECT_NEAR(facts.high[axis], high[axis], kTolerance) << axis;
    }
    EXPECT_EQ(facts.low[2], 0.0);
    expectSquareFootprint(facts.bottomArea, model.voxel);
    // The cross-section of a cut tube: a disc less the cap of 0.4 mm, over 4 sides of 25 mm,
    // less the overlaps at the corners (at most 4 squares of the diameter).
    const double section = std::numbers::pi - (std::acos(0.6) - 0.6 * 0.8);
    EXPECT_NEAR(facts.volume, section * 100, 4 * 4 * 1.6 + 100 * 2 * std::numbers::pi * 0.05);
}

TEST(PrintModel, ARetracedSquareGivesTheSolidOfOneSquare)
{
    const MeshFacts once = factsOf(squareModel(1).solid);
    const MeshFacts twice = factsOf(squareModel(2).solid);
    // The sampled surface of each lies within kTolerance of the same ideal tubes.
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_NEAR(twice.low[axis], once.low[axis], kTolerance);
        EXPECT_NEAR(twice.high[axis], once.high[axis], kTolerance);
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
    const MeshFacts facts = factsOf(model.solid);
    EXPECT_NEAR(facts.high[2], least * 0.25 + 3.2, tolerance);
    EXPECT_EQ(facts.badEdges, 0u);
    EXPECT_EQ(facts.duplicateFacets, 0u);
    EXPECT_EQ(facts.flatFacets, 0u);

    TubeSettings asSeen = thick;
    asSeen.orient = false;
    const PrintModel kept = buildPrintModel(liste, PictureSettings {}, asSeen, false);
    EXPECT_NEAR(factsOf(kept.solid).high[2], viewHeight * 0.25 + 3.2, tolerance);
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
    const MeshFacts facts = factsOf(model.solid);
    EXPECT_NEAR(facts.high[2], 1.6, kTolerance);
    // Its sampling grid no longer runs along the sides; the face keeps its size all the same.
    expectSquareFootprint(facts.bottomArea, model.voxel);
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
        const MeshFacts facts = factsOf(model.solid);
        const double expected = c.scaled ? c.expectedSide : c.side * 0.25 + 4;
        EXPECT_NEAR(facts.high[0] - facts.low[0], expected, 2 * kTolerance);
        EXPECT_NEAR(facts.high[1] - facts.low[1], expected, 2 * kTolerance);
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

namespace {

// The 3MF read here with libzip and a small XML scan of its own, not with the program's writer.
struct ThreeMf
{
    std::vector<std::string> displayColours; // of the base materials, in order
    std::vector<std::string> objectIds;
    std::vector<std::string> buildItems; // their objectid
    std::string meshObjectId; // the object that holds the vertices
    std::vector<std::array<double, 3>> vertices;
    struct Facet
    {
        std::array<std::size_t, 3> corners;
        long material = -1; // p1, or the object's pindex
    };
    std::vector<Facet> facets;
};

std::string attribute(const std::string& tag, const std::string& name)
{
    const std::string key = " " + name + "=\"";
    const std::size_t at = tag.find(key);
    if (at == std::string::npos) {
        return {};
    }
    const std::size_t from = at + key.size();
    return tag.substr(from, tag.find('"', from) - from);
}

// Calls f with every start tag of the given name, attributes included.
template<typename F> void forEachTag(const std::string& xml, const std::string& name, F f)
{
    const std::string open = "<" + name + " ";
    for (std::size_t at = xml.find(open); at != std::string::npos; at = xml.find(open, at + 1)) {
        f(xml.substr(at, xml.find('>', at) - at));
    }
}

std::string zipEntry(const std::string& bytes, const char* name)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    zip_t* archive = source != nullptr ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
    zip_error_fini(&error);
    if (archive == nullptr) {
        zip_source_free(source);
        return {};
    }
    std::string text;
    if (zip_file_t* file = zip_fopen(archive, name, 0)) {
        char chunk[4096];
        zip_int64_t n = 0;
        while ((n = zip_fread(file, chunk, sizeof chunk)) > 0) {
            text.append(chunk, std::size_t(n));
        }
        zip_fclose(file);
    }
    zip_close(archive);
    return text;
}

ThreeMf readThreeMf(const std::string& bytes)
{
    ThreeMf model;
    EXPECT_FALSE(zipEntry(bytes, "[Content_Types].xml").empty());
    EXPECT_NE(zipEntry(bytes, "_rels/.rels").find("/3D/3dmodel.model"), std::string::npos);
    const std::string xml = zipEntry(bytes, "3D/3dmodel.model");
    forEachTag(xml, "base", [&](const std::string& t) {
        model.displayColours.push_back(attribute(t, "displaycolor"));
    });
    long objectMaterial = -1;
    forEachTag(xml, "object", [&](const std::string& t) {
        model.objectIds.push_back(attribute(t, "id"));
        if (!attribute(t, "pindex").empty()) {
            objectMaterial = std::stol(attribute(t, "pindex"));
        }
    });
    const std::size_t mesh = xml.find("<mesh>");
    if (mesh != std::string::npos) {
        const std::size_t object = xml.rfind("<object ", mesh);
        model.meshObjectId = attribute(xml.substr(object, xml.find('>', object) - object), "id");
    }
    forEachTag(xml, "item",
               [&](const std::string& t) { model.buildItems.push_back(attribute(t, "objectid")); });
    forEachTag(xml, "vertex", [&](const std::string& t) {
        model.vertices.push_back({ std::stod(attribute(t, "x")), std::stod(attribute(t, "y")),
                                   std::stod(attribute(t, "z")) });
    });
    forEachTag(xml, "triangle", [&](const std::string& t) {
        ThreeMf::Facet f;
        f.corners = { std::stoul(attribute(t, "v1")), std::stoul(attribute(t, "v2")),
                      std::stoul(attribute(t, "v3")) };
        const std::string p1 = attribute(t, "p1");
        f.material = p1.empty() ? objectMaterial : std::stol(p1);
        model.facets.push_back(f);
    });
    return model;
}

// Colours whose hex text changes when red and blue trade places.
constexpr TColor kOrange = 0x0080FF; // #FF8000
constexpr TColor kNavy = 0x801000; // #001080

// One line in orange at the front and one in navy behind it, 40 units apart, and a navy line
// over the middle of the orange one, drawn after it.
void appendTwoLines(tpumoliste& liste)
{
    liste.anfuegen(tbefehl { 1, 120, kOrange, true });
    liste.anfuegen(tbefehl { 4, 90, kOrange, false });
    liste.anfuegen(tbefehl { 1, 40, kOrange, false }); // up to y = 40
    liste.anfuegen(tbefehl { 4, 90, kNavy, false });
    liste.anfuegen(tbefehl { 1, 120, kNavy, true }); // back to x = 0 at y = 40
    liste.anfuegen(tbefehl { 4, 90, kNavy, false });
    liste.anfuegen(tbefehl { 1, 40, kNavy, false });
    liste.anfuegen(tbefehl { 4, 90, kNavy, false });
    liste.anfuegen(tbefehl { 1, 40, kNavy, false });
    liste.anfuegen(tbefehl { 1, 40, kNavy, true }); // x = 40 to 80 over the orange line
}

} // namespace

TEST(PrintModel, ThreeMfIsOneObjectWhoseFacetsCarryTheirPenColours)
{
    tpumoliste liste;
    appendTwoLines(liste);
    const PrintModel model = buildPrintModel(liste, PictureSettings {}, TubeSettings {}, true);
    std::ostringstream out;
    write3mfModel(out, model);
    const ThreeMf read = readThreeMf(out.str());

    ASSERT_EQ(read.objectIds.size(), 1u);
    ASSERT_EQ(read.buildItems.size(), 1u);
    EXPECT_EQ(read.buildItems[0], read.meshObjectId);
    EXPECT_EQ(read.buildItems[0], read.objectIds[0]);
    const std::set<std::string> colours(read.displayColours.begin(), read.displayColours.end());
    EXPECT_EQ(colours, (std::set<std::string> { "#FF8000", "#001080" }));

    // 120 units at 0.25 mm with 2 mm tubes: the drawing's box is 32 x 12 mm, centred; the
    // orange line runs at y = -5, the navy one at y = +5, the navy stroke over the orange one
    // from x = -5 to +5.
    std::size_t orange = 0, navy = 0, wrong = 0;
    for (const ThreeMf::Facet& f : read.facets) {
        ASSERT_GE(f.material, 0);
        ASSERT_LT(std::size_t(f.material), read.displayColours.size());
        std::array<double, 3> c {};
        for (const std::size_t v : f.corners) {
            ASSERT_LT(v, read.vertices.size());
            for (int k = 0; k < 3; ++k) {
                c[k] += read.vertices[v][k] / 3;
            }
        }
        const std::string& colour = read.displayColours[std::size_t(f.material)];
        // Away from the ends of the navy stroke over the orange line, where either may show.
        const bool overOrange = c[1] < 0 && std::fabs(c[0]) < 4;
        const bool plainOrange = c[1] < 0 && std::fabs(c[0]) > 6;
        const std::string expected
            = c[1] > 0 || overOrange ? "#001080" : (plainOrange ? "#FF8000" : "");
        if (expected.empty()) {
            continue;
        }
        ++(expected == "#FF8000" ? orange : navy);
        if (colour != expected) {
            ++wrong;
        }
    }
    EXPECT_GT(orange, 100u);
    EXPECT_GT(navy, 100u);
    EXPECT_EQ(wrong, 0u);

    // Placed where the STL is: the same vertices, closed as one surface with two pieces.
    SolidPart fromFile;
    for (const auto& v : read.vertices) {
        fromFile.vertices.push_back({ float(v[0]), float(v[1]), float(v[2]) });
    }
    for (const ThreeMf::Facet& f : read.facets) {
        fromFile.triangles.push_back({ std::uint32_t(f.corners[0]), std::uint32_t(f.corners[1]),
                                       std::uint32_t(f.corners[2]) });
    }
    const MeshFacts facts = factsOf(fromFile);
    EXPECT_EQ(facts.badEdges, 0u);
    EXPECT_EQ(facts.pieces, 2u);
    EXPECT_NEAR(facts.low[0], -16, kTolerance);
    EXPECT_NEAR(facts.high[1], 6, kTolerance);
    EXPECT_EQ(facts.low[2], 0.0);
    EXPECT_EQ(facts.volume, factsOf(model.solid).volume);
}

TEST(PrintModel, TheFilesAreTheSameWhateverTheNumberOfThreads)
{
    // A walk in space in three colours, long enough for many blocks and cells of work.
    tpumoliste liste;
    std::uint32_t state = 7;
    const auto next = [&state](std::uint32_t n) {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % n;
    };
    constexpr TColor kColours[] = { clBlack, clRed, kNavy };
    for (int i = 0; i < 200; ++i) {
        const std::uint8_t code = std::uint8_t(1 + next(8));
        const double value = code <= 2 ? 5 + next(30) : 30.0 * (1 + next(4));
        liste.anfuegen(tbefehl { code, value, kColours[next(3)], true });
    }
    TubeSettings tubes;
    tubes.bed = { 40, 40, 40 };
    const auto files = [&] {
        const PrintModel model = buildPrintModel(liste, PictureSettings {}, tubes, true);
        std::ostringstream stl, threeMf;
        writeStlModel(stl, model);
        write3mfModel(threeMf, model);
        return std::tuple(stl.str(), threeMf.str(), model.report.deviation);
    };
    const auto [stl, threeMf, deviation] = files();
    const tbb::global_control one(tbb::global_control::max_allowed_parallelism, 1);
    const auto [stlOne, threeMfOne, deviationOne] = files();
    EXPECT_GT(stl.size(), 100000u);
    EXPECT_TRUE(stl == stlOne);
    EXPECT_TRUE(threeMf == threeMfOne);
    EXPECT_EQ(deviation, deviationOne);
}

TEST(PrintModel, TheStatedDeviationIsWhatIsMeasuredAtEveryCornerAndFacetCentre)
{
    struct Case
    {
        const char* name;
        std::function<void(tpumoliste&)> draw;
    };
    const Case cases[] = {
        { "the lesson's star: grooves where the rays cross",
          [](tpumoliste& l) {
              for (int i = 0; i < 15; ++i) {
                  l.anfuegen(tbefehl { 1, 200, clBlack, true });
                  l.anfuegen(tbefehl { 3, 144, clBlack, true });
              }
          } },
        { "a star in space", [](tpumoliste& l) { appendSpaceStar(l); } },
        { "a square", [](tpumoliste& l) { appendSquare(l, 100); } },
    };
    const TubeSettings tubes;
    const double r = tubes.tube / 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tpumoliste liste;
        c.draw(liste);
        PointLog log;
        drawPicture(liste, PictureSettings {}, RedrawObservers { nullptr, &log });
        const PrintModel model = buildPrintModel(liste, PictureSettings {}, tubes, false);
        ASSERT_FALSE(model.layout.scaledToFit);
        // The tubes' axes on the bed: turned as laid out, the box of the axes centred on x = y =
        // 0, the lowest axis a radius less the bottom's height above z = 0.
        const ModelLayout& l = model.layout;
        std::vector<std::array<double, 3>> ends;
        for (const tvektor& p : log.points) {
            const tvektor q = rotate(l.rotation, p);
            ends.push_back({ q.x * l.scale - (l.low[0] + l.high[0]) / 2,
                             q.y * l.scale - (l.low[1] + l.high[1]) / 2,
                             q.z * l.scale - l.low[2] + r - tubes.tube * tubes.cut });
        }
        // The distance from the union of the capsules cut flat at z = 0.
        const auto distance = [&](const std::array<double, 3>& p) {
            double least = INFINITY;
            for (std::size_t k = 0; k + 1 < ends.size(); k += 2) {
                const auto& a = ends[k];
                const auto& b = ends[k + 1];
                double ab2 = 0, dot = 0;
                for (int i = 0; i < 3; ++i) {
                    ab2 += (b[i] - a[i]) * (b[i] - a[i]);
                    dot += (p[i] - a[i]) * (b[i] - a[i]);
                }
                const double t = ab2 > 0 ? std::clamp(dot / ab2, 0.0, 1.0) : 0.0;
                double d2 = 0;
                for (int i = 0; i < 3; ++i) {
                    const double e = p[i] - (a[i] + t * (b[i] - a[i]));
                    d2 += e * e;
                }
                least = std::min(least, std::sqrt(d2));
            }
            return std::fabs(std::max(least - r, -p[2]));
        };
        double worst = 0;
        for (std::uint32_t i = 0; i < model.solid.vertices.size(); ++i) {
            worst = std::max(worst, distance(corner(model.solid, i)));
        }
        for (const Triangle& t : model.solid.triangles) {
            std::array<double, 3> centre {};
            for (const std::uint32_t v : t) {
                for (int i = 0; i < 3; ++i) {
                    centre[i] += corner(model.solid, v)[i] / 3;
                }
            }
            worst = std::max(worst, distance(centre));
        }
        EXPECT_NEAR(model.report.deviation, worst, 1e-4);
        // The message claims no more than holds: the figure rounded up, or none within 0.05 mm.
        const std::string text = describePrintModel(model, tubes);
        char figure[64];
        std::snprintf(figure, sizeof figure, "keeps within %.2f mm",
                      std::ceil(worst * 100 - 1e-6) / 100);
        if (worst > 0.05) {
            EXPECT_NE(text.find(figure), std::string::npos) << text;
        } else {
            EXPECT_EQ(text.find("keeps within"), std::string::npos) << text;
        }
    }
}
