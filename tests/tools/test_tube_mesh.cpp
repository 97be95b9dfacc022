// Shells for printing: each must be closed, consistently turned and facing outwards, and the
// joints must cover the tube ends that meet in them.
#include "writers/TubeMesh.h"
#include "writers/TubePath.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <span>
#include <vector>

namespace {

using Corner = std::array<float, 3>;

tvektor asDouble(const Corner& c)
{
    return { c[0], c[1], c[2] };
}

tvektor sub(const tvektor& a, const tvektor& b)
{
    return { a.x - b.x, a.y - b.y, a.z - b.z };
}

double dot(const tvektor& a, const tvektor& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

tvektor cross(const tvektor& a, const tvektor& b)
{
    return { a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x };
}

double length(const tvektor& v)
{
    return std::sqrt(dot(v, v));
}

tvektor centroid(const StlFacet& f)
{
    const tvektor a = asDouble(f.corners[0]);
    const tvektor b = asDouble(f.corners[1]);
    const tvektor c = asDouble(f.corners[2]);
    return { (a.x + b.x + c.x) / 3, (a.y + b.y + c.y) / 3, (a.z + b.z + c.z) / 3 };
}

// A closed, consistently turned surface uses every directed edge exactly once and its reverse
// exactly once; a hole leaves an edge unpaired, a turned-over facet repeats a direction.
void expectClosedAndConsistent(std::span<const StlFacet> facets)
{
    std::map<std::pair<Corner, Corner>, int> directed;
    for (const StlFacet& f : facets) {
        for (int i = 0; i < 3; ++i) {
            ++directed[{ f.corners[i], f.corners[(i + 1) % 3] }];
        }
    }
    for (const auto& [edge, count] : directed) {
        EXPECT_EQ(count, 1) << "edge used twice the same way";
        const auto reverse = directed.find({ edge.second, edge.first });
        EXPECT_TRUE(reverse != directed.end() && reverse->second == 1) << "edge without partner";
    }
}

// The volume enclosed, by the divergence theorem: positive when the facets face outwards.
double signedVolume(std::span<const StlFacet> facets)
{
    double volume = 0;
    for (const StlFacet& f : facets) {
        volume += dot(asDouble(f.corners[0]), cross(asDouble(f.corners[1]), asDouble(f.corners[2])))
            / 6;
    }
    return volume;
}

// Every stored normal is a unit vector, follows the corners by the right-hand rule and points
// away from a point inside the (convex) shell.
void expectOutwardNormals(std::span<const StlFacet> facets, const tvektor& inside)
{
    for (const StlFacet& f : facets) {
        const tvektor n = asDouble(f.normal);
        EXPECT_NEAR(length(n), 1.0, 1e-6);
        const tvektor a = asDouble(f.corners[0]);
        const tvektor byCorners
            = cross(sub(asDouble(f.corners[1]), a), sub(asDouble(f.corners[2]), a));
        EXPECT_GT(dot(n, byCorners), 0.999 * length(byCorners));
        EXPECT_GT(dot(n, sub(centroid(f), inside)), 0);
    }
}

struct SegmentCase
{
    const char* name;
    tvektor a;
    tvektor b;
    double radius;
};

constexpr std::array<SegmentCase, 6> kSegments = { {
    { "along +x", { 0, 0, 0 }, { 25, 0, 0 }, 1 },
    { "along -y", { 25, 0, 0 }, { 25, -25, 0 }, 1 },
    { "along -z", { 0, 0, 0 }, { 0, 0, -10 }, 0.5 },
    { "diagonal backwards", { 3, 4, 5 }, { -7, 1, -2 }, 2 },
    { "nearly along z", { 1, 1, 1 }, { 1.001, 1, 31 }, 1 },
    { "far from the origin", { 9e5, -9e5, 9e5 }, { 9e5 + 40, -9e5, 9e5 - 30 }, 1 },
} };

} // namespace

TEST(TubeMesh, PrismIsClosedFacesOutwardsAndHasTheVolumeOfA12SidedPrism)
{
    for (const SegmentCase& c : kSegments) {
        SCOPED_TRACE(c.name);
        const std::optional<PrismShell> shell = prismShell(c.a, c.b, c.radius);
        ASSERT_TRUE(shell);
        expectClosedAndConsistent(*shell);
        const tvektor middle { (c.a.x + c.b.x) / 2, (c.a.y + c.b.y) / 2, (c.a.z + c.b.z) / 2 };
        expectOutwardNormals(*shell, middle);
        // A regular 12-gon of circumradius r has area 12 * r^2 * sin(30 deg) / 2 = 3 r^2.
        const double expected = 3 * c.radius * c.radius * length(sub(c.b, c.a));
        // Measured about the origin, so far-out shells lose digits to cancellation.
        const double tolerance = length(c.a) > 1e3 ? 0.2 : 1e-4;
        EXPECT_NEAR(signedVolume(*shell) / expected, 1.0, tolerance);
    }
}

TEST(TubeMesh, PrismCornersLieOnTheTubeRoundItsAxis)
{
    for (const SegmentCase& c : kSegments) {
        SCOPED_TRACE(c.name);
        const std::optional<PrismShell> shell = prismShell(c.a, c.b, c.radius);
        ASSERT_TRUE(shell);
        const tvektor axis = sub(c.b, c.a);
        const double axisLength = length(axis);
        const double tolerance = length(c.a) > 1e3 ? 0.1 : 1e-5;
        for (const StlFacet& f : *shell) {
            for (const Corner& corner : f.corners) {
                const tvektor p = sub(asDouble(corner), c.a);
                const double along = dot(p, axis) / axisLength;
                const double across = length(cross(p, axis)) / axisLength;
                EXPECT_NEAR(across, c.radius, tolerance);
                EXPECT_TRUE(std::fabs(along) < tolerance
                            || std::fabs(along - axisLength) < tolerance)
                    << "corner not on an end: " << along;
            }
        }
    }
}

TEST(TubeMesh, JointIsClosedFacesOutwardsAndCoversTheTubeEnds)
{
    // 4 / (2 + sqrt 3) = 4 (2 - sqrt 3), worked out by hand for a tube of radius 1.
    constexpr double kCornerRadius = 1.0717967697244908;
    EXPECT_NEAR(jointCornerRadius(1.0), kCornerRadius, 1e-12);
    constexpr std::array<tvektor, 3> kCentres = { { { 0, 0, 0 }, { 25, -25, 3 }, { -1e5, 2, 7 } } };
    for (const tvektor& centre : kCentres) {
        SCOPED_TRACE(centre.x);
        const std::optional<JointShell> shell = jointShell(centre, 1.0);
        ASSERT_TRUE(shell);
        expectClosedAndConsistent(*shell);
        expectOutwardNormals(*shell, centre);
        const double tolerance = length(centre) > 1e3 ? 0.02 : 1e-5;
        for (const StlFacet& f : *shell) {
            for (const Corner& corner : f.corners) {
                EXPECT_NEAR(length(sub(asDouble(corner), centre)), kCornerRadius, tolerance);
            }
            // The facet's plane keeps a tube radius from the centre, so the ring at a tube's end
            // (corners at that radius) stays inside the ball.
            const double planeDistance
                = dot(asDouble(f.normal), sub(asDouble(f.corners[0]), centre));
            EXPECT_GE(planeDistance, 1.0 - tolerance);
        }
    }
}

TEST(TubeMesh, ShellsThatSinglePrecisionCannotHoldAreRefused)
{
    // Both ends round to the same floats.
    EXPECT_FALSE(prismShell({ 9e5, 0, 0 }, { 9e5 + 1e-4, 0, 0 }, 1));
    // The corners of so thin a tube coincide where x is coarse, across its axis.
    EXPECT_FALSE(prismShell({ 9e5, 0, 0 }, { 9e5, 50, 0 }, 1e-3));
    EXPECT_FALSE(jointShell({ 9e5, 9e5, 9e5 }, 1e-3));
    // Near the origin the same sizes are fine.
    EXPECT_TRUE(prismShell({ 0, 0, 0 }, { 1e-3, 0, 0 }, 1e-3));
    EXPECT_TRUE(jointShell({ 0, 0, 0 }, 1e-3));
}

namespace {

// What a TubePath hands out: the shells, told apart by their size.
struct ShellLog
{
    int prisms = 0;
    std::vector<tvektor> jointCentres;
    std::uint64_t facets = 0;

    TubePath::ShellSink sink()
    {
        return [this](std::span<const StlFacet> facets) {
            this->facets += facets.size();
            expectClosedAndConsistent(facets);
            if (facets.size() == kPrismFacets) {
                ++prisms;
                return;
            }
            ASSERT_EQ(facets.size(), kJointFacets);
            // The poles are the first and last corners written; the centre lies between them.
            const tvektor north = asDouble(facets.front().corners[0]);
            const tvektor south = asDouble(facets.back().corners[0]);
            jointCentres.push_back(
                { (north.x + south.x) / 2, (north.y + south.y) / 2, (north.z + south.z) / 2 });
        };
    }
};

struct PathCase
{
    const char* name;
    std::vector<std::pair<tvektor, tvektor>> moves; // in turtle units
    int prisms;
    std::vector<tvektor> joints; // in millimetres at a scale of 0.25
    std::uint64_t leftOut;
};

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

const std::vector<PathCase>& pathCases()
{
    static const std::vector<PathCase> cases = {
        { "closed square: a joint at every corner, the start included despite rounding noise",
          { { { 0, 0, 0 }, { 100, 0, 0 } },
            { { 100, 0, 0 }, { 100, -100, 0 } },
            { { 100, -100, 0 }, { 0, -100, 0 } },
            { { 0, -100, 0 }, { 1.2e-14, 6e-15, 0 } } },
          4,
          { { 25, 0, 0 }, { 25, -25, 0 }, { 0, -25, 0 }, { 0, 0, 0 } },
          0 },
        { "a run that ends a visible gap short of its start is open",
          { { { 0, 0, 0 }, { 100, 0, 0 } },
            { { 100, 0, 0 }, { 100, -100, 0 } },
            { { 100, -100, 0 }, { 0.004, 0, 0 } } },
          3,
          { { 25, 0, 0 }, { 25, -25, 0 } },
          0 },
        { "open corner: a joint where the moves meet, flat ends",
          { { { 0, 0, 0 }, { 100, 0, 0 } }, { { 100, 0, 0 }, { 100, 0, -100 } } },
          2,
          { { 25, 0, 0 } },
          0 },
        { "a gap: two runs, no joint across it",
          { { { 0, 0, 0 }, { 100, 0, 0 } }, { { 200, 0, 0 }, { 300, 0, 0 } } },
          2,
          {},
          0 },
        { "a move of no length neither draws nor breaks the run",
          { { { 0, 0, 0 }, { 40, 0, 0 } },
            { { 40, 0, 0 }, { 40, 0, 0 } },
            { { 40, 0, 0 }, { 40, 40, 0 } } },
          2,
          { { 10, 0, 0 } },
          0 },
        { "there and back: a joint at the turn and one where the run closes",
          { { { 0, 0, 0 }, { 100, 0, 0 } }, { { 100, 0, 0 }, { 0, 0, 0 } } },
          2,
          { { 25, 0, 0 }, { 0, 0, 0 } },
          0 },
        { "non-finite and far-out moves are left out and break the run",
          { { { 0, 0, 0 }, { 100, 0, 0 } },
            { { 100, 0, 0 }, { 4e6 + 1, 0, 0 } },
            { { 4e6 + 1, 0, 0 }, { 100, 0, 0 } },
            { { 100, 0, 0 }, { kNaN, 0, 0 } },
            { { 100, 0, 0 }, { 100, kInf, 0 } },
            { { 100, 0, 0 }, { 100, 100, 0 } } },
          2,
          {},
          4 },
        { "exactly at the limit is kept", { { { 0, 0, 0 }, { 4e6, 0, 0 } } }, 1, {}, 0 },
    };
    return cases;
}

} // namespace

TEST(TubePath, PrismsForSegmentsJointsWhereMovesMeet)
{
    for (const PathCase& c : pathCases()) {
        SCOPED_TRACE(c.name);
        ShellLog log;
        TubePath path(0.25, 2.0, log.sink());
        for (const auto& [from, to] : c.moves) {
            path.moved(TurtleMove { from, to, clBlack, true });
        }
        path.finish();
        EXPECT_EQ(log.prisms, c.prisms);
        ASSERT_EQ(log.jointCentres.size(), c.joints.size());
        for (std::size_t i = 0; i < c.joints.size(); ++i) {
            EXPECT_NEAR(length(sub(log.jointCentres[i], c.joints[i])), 0, 1e-5) << "joint " << i;
        }
        EXPECT_EQ(path.facetCount(), log.facets);
        EXPECT_EQ(path.facetCount(),
                  static_cast<std::uint64_t>(c.prisms) * kPrismFacets
                      + c.joints.size() * kJointFacets);
        EXPECT_EQ(path.leftOut(), c.leftOut);
    }
}

TEST(TubePath, PenUpMovesDrawNothingAndLeaveAGap)
{
    ShellLog log;
    TubePath path(0.25, 2.0, log.sink());
    path.moved(TurtleMove { { 0, 0, 0 }, { 100, 0, 0 }, clBlack, true });
    path.moved(TurtleMove { { 100, 0, 0 }, { 100, 50, 0 }, clBlack, false });
    path.moved(TurtleMove { { 100, 50, 0 }, { 0, 50, 0 }, clBlack, true });
    path.finish();
    EXPECT_EQ(log.prisms, 2);
    EXPECT_TRUE(log.jointCentres.empty());
}

TEST(TubePath, ScaleAndDiameterGiveTheSizeInMillimetres)
{
    std::vector<StlFacet> all;
    TubePath path(0.5, 3.0, [&all](std::span<const StlFacet> facets) {
        all.insert(all.end(), facets.begin(), facets.end());
    });
    path.move({ 0, 0, 0 }, { 0, 0, -80 });
    path.finish();
    // 80 units at 0.5 mm along -z, a tube of radius 1.5 mm round it.
    float minZ = 0;
    float maxX = 0;
    for (const StlFacet& f : all) {
        for (const Corner& c : f.corners) {
            minZ = std::min(minZ, c[2]);
            maxX = std::max(maxX, c[0]);
        }
    }
    EXPECT_FLOAT_EQ(minZ, -40.0f);
    EXPECT_NEAR(maxX, 1.5f, 1e-6);
}
