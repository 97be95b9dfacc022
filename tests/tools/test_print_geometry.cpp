// The pen-down path reduced to its geometry before any tube is built, and the threads the
// solid may start.
#include "writers/FixedParts.h"
#include "writers/MeshExport.h"
#include "writers/ModelLayout.h"
#include "writers/ParallelSort.h"
#include "writers/PrintStrokes.h"
#include "writers/WorkerBudget.h"

#include <gtest/gtest.h>
#include <tbb/global_control.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <numeric>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

// One straight piece of a stroke, from a to b in the order it is stored, with the colour of its
// whole stroke.
struct Span
{
    tvektor a, b;
    TColor colour;
};

// Cuts the strokes into single segments. All strokes share one array of points, and each names its
// part by first and count, so a stroke of n points gives n - 1 spans. Counting from 1 keeps i - 1
// from wrapping, and a stroke of no point or one gives nothing.
std::vector<Span> spansOf(const PrintStrokes& strokes)
{
    std::vector<Span> spans;
    for (const PrintStroke& s : strokes.strokes()) {
        for (std::uint32_t i = 1; i < s.count; ++i) {
            spans.push_back(
                { strokes.points()[s.first + i - 1], strokes.points()[s.first + i], s.colour });
        }
    }
    return spans;
}

// A span's ends along the x axis, smaller first; the span must lie on it.
std::pair<double, double> onXAxis(const Span& s)
{
    EXPECT_NEAR(s.a.y, 0, 1e-9);
    EXPECT_NEAR(s.b.y, 0, 1e-9);
    EXPECT_NEAR(s.a.z, 0, 1e-9);
    EXPECT_NEAR(s.b.z, 0, 1e-9);
    // Ordering the ends makes the direction drawn irrelevant: 100 to 50 and 50 to 100 both give {
    // 50, 100 }.
    return { std::min(s.a.x, s.b.x), std::max(s.a.x, s.b.x) };
}

} // namespace

// Every move lies on the x axis, so the expected result is the union of intervals, taken for each
// colour apart. In the second case 30-70, 50-100 and 0-40 join to 0-100, while 160-180 vanishes
// inside 150-200. In "apart" a gap of 0.5 must survive.
TEST(PrintGeometry, MovesOnOneLineBecomeTheSpansTheyCover)
{
    struct Move
    {
        double from, to; // along x
        TColor colour = clBlack;
    };
    struct Case
    {
        const char* name;
        // An empty list stands for the ten thousand trips there and back, which the loop below
        // generates.
        std::vector<Move> moves;
        std::vector<std::pair<double, double>> spans; // of clBlack, in order along x
    };
    const Case cases[] = {
        { "back and forth ten thousand times", {}, { { 0, 100 } } },
        { "overlapping in any order and direction",
          { { 30, 70 }, { 100, 50 }, { 0, 40 }, { 200, 150 }, { 160, 180 } },
          { { 0, 100 }, { 150, 200 } } },
        { "touching end to end after a gap", { { 0, 10 }, { 20, 30 }, { 30, 10 } }, { { 0, 30 } } },
        { "one inside another", { { 0, 100 }, { 20, 30 }, { 99, 1 } }, { { 0, 100 } } },
        { "apart", { { 0, 10 }, { 10.5, 20 } }, { { 0, 10 }, { 10.5, 20 } } },
        { "another colour is kept apart", { { 0, 50 }, { 25, 75, clRed } }, { { 0, 50 } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PrintStrokes strokes;
        std::vector<Move> moves = c.moves;
        if (moves.empty()) {
            for (int i = 0; i < 10000; ++i) {
                moves.push_back({ 0, 100 });
                moves.push_back({ 100, 0 });
            }
        }
        for (const Move& m : moves) {
            strokes.move({ m.from, 0, 0 }, { m.to, 0, 0 }, m.colour);
        }
        std::vector<std::pair<double, double>> black;
        std::size_t red = 0;
        for (const Span& s : spansOf(strokes.merged())) {
            if (s.colour == clBlack) {
                black.push_back(onXAxis(s));
            } else {
                ++red;
            }
        }
        // The order in which merged() hands out spans is not tested here; sorting lines them up
        // with the table, which is in order along x.
        std::sort(black.begin(), black.end());
        // This has to stop the test on a mismatch, since the loop below uses the same index for
        // both vectors.
        ASSERT_EQ(black.size(), c.spans.size());
        for (std::size_t i = 0; i < black.size(); ++i) {
            EXPECT_NEAR(black[i].first, c.spans[i].first, 1e-9);
            EXPECT_NEAR(black[i].second, c.spans[i].second, 1e-9);
        }
        // The expected count of red spans hangs on the case's name: the one row with "colour" in
        // it has a red move. Renaming that row, or using the word in another, changes what is
        // expected.
        EXPECT_EQ(red, std::string(c.name).find("colour") != std::string::npos ? 1u : 0u);
    }
}

TEST(PrintGeometry, LinesOfManyPiecesInAnyOrderBecomeOneSpanEach)
{
    // Lines along x of many unit pieces each, drawn piece by piece in a shuffled order, in
    // colours first used in a known order; far more pieces than one task merges at a time, and
    // one line of more pieces than that alone.
    struct Line
    {
        double y, z;
        int pieces;
        TColor colour;
    };
    std::vector<Line> lines;
    constexpr TColor kColours[] = { clBlack, clRed, clBlue };
    for (int k = 0; k < 40; ++k) {
        // Each line has a y of its own, three apart, so no two can merge, and the colours take
        // turns. With the long line below that makes 40 * 400 + 5000 = 21000 pieces.
        lines.push_back({ 3.0 * k, double(k % 2), 400, kColours[k % 3] });
    }
    // Its y of -7 and z of 2 occur in no other line, nor does its colour, so it cannot be confused
    // with the forty.
    lines.push_back({ -7, 2, 5000, clGreen });
    struct Piece
    {
        std::size_t line;
        int at;
    };
    std::vector<Piece> pieces;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        for (int i = 0; i < lines[k].pieces; ++i) {
            pieces.push_back({ k, i });
        }
    }
    std::mt19937 random(11);
    std::shuffle(pieces.begin(), pieces.end(), random);
    PrintStrokes strokes;
    // Filled from the shuffled pieces as they are drawn, so the test holds whatever order
    // std::shuffle gives; that order may differ between standard libraries even with the same
    // seed.
    std::vector<TColor> firstUse;
    for (const Piece& p : pieces) {
        const Line& l = lines[p.line];
        strokes.move({ double(p.at), l.y, l.z }, { double(p.at + 1), l.y, l.z }, l.colour);
        if (std::find(firstUse.begin(), firstUse.end(), l.colour) == firstUse.end()) {
            firstUse.push_back(l.colour);
        }
    }
    const std::vector<Span> spans = spansOf(strokes.merged());
    ASSERT_EQ(spans.size(), lines.size());
    std::vector<bool> found(lines.size(), false);
    // The rank only moves forward. Spans of one colour must therefore stand together, and the
    // colours must follow firstUse; a colour that returns after a later one runs the rank off the
    // end and fails.
    std::size_t rank = 0;
    for (const Span& s : spans) {
        // The colours in order of first use.
        while (rank < firstUse.size() && firstUse[rank] != s.colour) {
            ++rank;
        }
        ASSERT_LT(rank, firstUse.size()) << "colour " << s.colour << " out of order";
        // The y and z alone identify a line, so the colour and the extent along x can be checked
        // afterwards against what was found.
        const auto line = std::find_if(lines.begin(), lines.end(), [&s](const Line& l) {
            return std::fabs(s.a.y - l.y) < 1e-9 && std::fabs(s.a.z - l.z) < 1e-9;
        });
        ASSERT_NE(line, lines.end());
        const std::size_t k = std::size_t(line - lines.begin());
        EXPECT_FALSE(found[k]) << "line " << k << " in two spans";
        // As there are as many spans as lines and no line is found twice, every line has exactly
        // one span.
        found[k] = true;
        EXPECT_EQ(s.colour, line->colour);
        EXPECT_NEAR(std::min(s.a.x, s.b.x), 0, 1e-9);
        EXPECT_NEAR(std::max(s.a.x, s.b.x), line->pieces, 1e-9);
    }
}

TEST(PrintGeometry, TheGeometryIsTheSameWhateverTheNumberOfThreads)
{
    // A walk in space in three colours, with lines retraced, far longer than one task's part.
    PrintStrokes strokes;
    std::mt19937 random(5);
    tvektor at { 0, 0, 0 };
    constexpr TColor kColours[] = { clBlack, clRed, clBlue };
    for (int i = 0; i < 60000; ++i) {
        // Steps run from -3 to 3 in x and y and from -2 to 2, times 0.7, in z. The remainder
        // becomes an int before the subtraction because an unsigned one would wrap below zero.
        // Braces evaluate their parts left to right, so the random numbers are drawn in a fixed
        // order. A step may also be zero in all three.
        const tvektor step { double(int(random() % 7) - 3), double(int(random() % 7) - 3),
                             double(int(random() % 5) - 2) * 0.7 };
        const tvektor to { at.x + step.x, at.y + step.y, at.z + step.z };
        strokes.move(at, to, kColours[random() % 3]);
        // About one time in four the pen jumps to half the x and y of where this step began,
        // without drawing, so the next move seldom starts where the last one ended.
        at = random() % 4 == 0 ? tvektor { at.x * 0.5, at.y * 0.5, at.z } : to;
    }
    // Everything that could differ between two runs, as plain numbers that == compares exactly,
    // without a tolerance. A NaN would fail the comparison too, as it equals nothing.
    struct Geometry
    {
        std::vector<std::array<double, 3>> points;
        std::vector<std::array<std::uint32_t, 3>> strokes;
        std::vector<double> layout;
    };
    // Merges and lays out the same collected strokes afresh at each call, so the two results can
    // differ only by how the work was shared out.
    const auto geometry = [&strokes] {
        const PrintStrokes merged = strokes.merged();
        Geometry g;
        for (const tvektor& p : merged.points()) {
            g.points.push_back({ p.x, p.y, p.z });
        }
        for (const PrintStroke& s : merged.strokes()) {
            g.strokes.push_back({ s.first, s.count, s.colour });
        }
        const ModelLayout l = layOut(merged.points(), merged.strokes(), TubeSettings {});
        for (const tvektor& row : l.rotation) {
            g.layout.insert(g.layout.end(), { row.x, row.y, row.z });
        }
        g.layout.insert(g.layout.end(), { l.scale, l.length, l.turnDegrees });
        for (int k = 0; k < 3; ++k) {
            g.layout.insert(g.layout.end(), { l.low[k], l.high[k], l.size[k] });
        }
        return g;
    };
    const Geometry all = geometry();
    // The limit holds for as long as this object lives, here to the end of the test, so the run on
    // all threads has to come before it.
    const tbb::global_control one(tbb::global_control::max_allowed_parallelism, 1);
    const Geometry alone = geometry();
    // Guards the test itself: had the walk merged into a few strokes, there would be little work
    // to divide and the comparison would prove little.
    EXPECT_GT(all.strokes.size(), 20000u);
    // Compared bit for bit: the same files must come out on any machine.
    EXPECT_TRUE(all.points == alone.points);
    EXPECT_TRUE(all.strokes == alone.strokes);
    EXPECT_TRUE(all.layout == alone.layout);
}

// Five turns of 144 degrees are 720, so each ray returns every fifth move and is drawn 20000
// times. The rays cross one another, and the crossings must not split them.
TEST(PrintGeometry, AStarDrawnAgainAndAgainIsItsFiveRays)
{
    // vw 200, re 144 repeated: the turtle's own turns, with their rounding, done here by hand.
    PrintStrokes strokes;
    tvektor at { 0, 0, 0 };
    double heading = 0;
    for (int i = 0; i < 100000; ++i) {
        const double rad = heading * 3.141592653589793 / 180;
        const tvektor to { at.x + 200 * std::cos(rad), at.y + 200 * std::sin(rad), 0 };
        strokes.move(at, to, clBlue);
        at = to;
        // The heading is never brought back into one turn. It stays an exact whole number down to
        // -14400000, so the differences between repeats come from the conversion to radians, the
        // sine and cosine, and the adding up of the position.
        heading -= 144;
    }
    // The collection itself keeps few points: the star's rays repeat.
    EXPECT_LT(strokes.points().size(), 100u);
    const std::vector<Span> rays = spansOf(strokes.merged());
    ASSERT_EQ(rays.size(), 5u);
    for (const Span& r : rays) {
        const double length = std::hypot(r.b.x - r.a.x, r.b.y - r.a.y);
        EXPECT_NEAR(length, 200, 1e-6);
    }
}

// Four moves that nearly meet the conditions for merging, each failing one of them, must come out
// as four spans.
TEST(PrintGeometry, SegmentsOffTheLineAreKept)
{
    PrintStrokes strokes;
    strokes.move({ 0, 0, 0 }, { 100, 0, 0 }, clBlack);
    strokes.move({ 100, 0, 0 }, { 100, 0.01, 0 }, clBlack); // a step aside
    strokes.move({ 100, 0.01, 0 }, { 0, 0.01, 0 }, clBlack); // parallel, a hundredth apart
    strokes.move({ 0, 0, 0 }, { 100, 0, 1 }, clBlack); // another direction
    const std::vector<Span> spans = spansOf(strokes.merged());
    EXPECT_EQ(spans.size(), 4u);
    double length = 0;
    for (const Span& s : spans) {
        length += std::hypot(s.b.x - s.a.x, s.b.y - s.a.y, s.b.z - s.a.z);
    }
    // The count alone would miss a span that was shortened or stretched; the total, about 300.015,
    // would not.
    EXPECT_NEAR(length, 100 + 0.01 + 100 + std::hypot(100, 1), 1e-9);
}

TEST(PrintGeometry, TheThreadsFitTheAddressSpaceThatIsLeft)
{
    // Written as 64 bits because 4096 * MB is 2 to the 32nd, which does not fit in 32.
    constexpr std::uint64_t MB = std::uint64_t { 1 } << 20;
    struct Case
    {
        const char* name;
        std::size_t cores;
        // In bytes, a limit of 0 meaning none. What is left after used and work pays for the
        // threads beyond the caller: 384 - 100 - 128 = 156 MB holds one of 132, so two in all,
        // while 384 - 250 - 128 = 6 MB holds none. With 4 GB, 3868 MB would pay for 29 more, and
        // the cores decide. A used above the limit must not wrap round to a huge remainder.
        std::uint64_t limit, used, work;
        std::size_t threads;
    };
    // Each thread beyond the first takes 128 MB of arena and a 4 MB stack: 132 MB.
    const Case cases[] = {
        { "no limit: one a core", 15, 0, 0, 0, 15 },
        { "no limit, many cores: a bound", 64, 0, 0, 0, kMaxWorkers },
        { "no cores known", 0, 0, 0, 0, 1 },
        { "384 MB, 100 used, 128 of work: two threads fit", 15, 384 * MB, 100 * MB, 128 * MB, 2 },
        { "384 MB, 250 used: only the caller", 15, 384 * MB, 250 * MB, 128 * MB, 1 },
        { "used beyond the limit: only the caller", 15, 384 * MB, 500 * MB, 0, 1 },
        { "4 GB: a little more than 29 threads, but 15 cores", 15, 4096 * MB, 100 * MB, 128 * MB,
          15 },
        { "1 GB on 2 cores: the cores", 2, 1024 * MB, 100 * MB, 128 * MB, 2 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(workerCount(c.cores, c.limit, c.used, c.work), c.threads);
    }
}

namespace {

// Counts the connected pieces of a mesh by joining the corners of each triangle into one set and
// counting the sets. Connection goes by vertex index, not position: two vertices at the same place
// count as joined only through triangles. A vertex that no triangle uses is a piece of its own.
std::size_t piecesOf(const SolidPart& part)
{
    std::vector<std::uint32_t> parent(part.vertices.size());
    std::iota(parent.begin(), parent.end(), 0u);
    const auto root = [&parent](std::uint32_t x) {
        while (parent[x] != x) {
            // Points each vertex passed at its grandparent, which shortens the path for later
            // searches without changing any root.
            x = parent[x] = parent[parent[x]];
        }
        return x;
    };
    for (const auto& t : part.triangles) {
        parent[root(t[0])] = root(t[1]);
        parent[root(t[1])] = root(t[2]);
    }
    std::set<std::uint32_t> roots;
    for (std::uint32_t i = 0; i < part.vertices.size(); ++i) {
        roots.insert(root(i));
    }
    return roots.size();
}

// Adds up the signed volumes of the tetrahedra from the origin to each triangle; (1,0,0), (0,1,0),
// (0,0,1) gives 1/6. The sum is the enclosed volume only for a closed surface whose triangles run
// counterclockwise seen from outside. The wall of a hollow, facing inward, then subtracts its
// volume.
double volumeOf(const SolidPart& part)
{
    double volume = 0;
    for (const auto& t : part.triangles) {
        const auto& a = part.vertices[t[0]];
        const auto& b = part.vertices[t[1]];
        const auto& c = part.vertices[t[2]];
        volume += (double(a[0]) * (double(b[1]) * c[2] - double(b[2]) * c[1])
                   - double(a[1]) * (double(b[0]) * c[2] - double(b[2]) * c[0])
                   + double(a[2]) * (double(b[0]) * c[1] - double(b[1]) * c[0]))
            / 6;
    }
    return volume;
}

} // namespace

// The walls of a hollow box, each of lines closer together than the tube is thick, seal a
// hollow inside: the model is one piece without it.
TEST(PrintGeometry, ASealedHollowIsFilled)
{
    PrintStrokes strokes;
    const double side = 40; // turtle units; at 0.25 mm a 10 mm box of 2 mm (8 unit) tubes
    // Eleven lines, 4 units or 1 mm apart, for each of the six faces. Tubes 2 mm thick overlap
    // their neighbours, which is what closes the walls.
    for (double u = 0; u <= side + 1e-9; u += 4) {
        for (const double w : { 0.0, side }) {
            strokes.move({ u, 0, w }, { u, side, w }, clBlack); // bottom and top
            strokes.move({ u, w, 0 }, { u, w, side }, clBlack); // front and back
            strokes.move({ w, u, 0 }, { w, u, side }, clBlack); // left and right
        }
    }
    TubeSettings tubes;
    tubes.orient = false;
    const PrintModel model = buildPrintModel(strokes, tubes, false);
    EXPECT_GE(model.report.voidsFilled, 1u);
    // The inner surface of a hollow shares no vertex with the outer one and would count as a
    // second piece.
    EXPECT_EQ(piecesOf(model.solid), 1u);
    // Solid through: the outer box less the cut, less the rounded edges, at most.
    const double outer = (10 + 2) * (10 + 2) * (10 + 2 - 0.4);
    // The tubes reach 1 mm to either side of their centre lines, so the box is 12 mm outside and 8
    // mm inside. Outer is 1670.4 and hollow 512; a box left hollow could hold at most 1158.4, so
    // the lower bound below fails unless the inside is filled.
    const double hollow = (10 - 2) * (10 - 2) * (10 - 2);
    EXPECT_GT(volumeOf(model.solid), outer - hollow);
    EXPECT_LT(volumeOf(model.solid), outer);
}

// A single level line makes a model as high as its tube, so 0.1 lies below the 0.2 mm layer and
// 0.3 above it. The test looks for the exact words of the report, so rewording them there means
// changing them here.
TEST(PrintGeometry, AModelThinnerThanAFirstLayerIsSaidToBe)
{
    PrintStrokes strokes;
    strokes.move({ 0, 0, 0 }, { 40, 0, 0 }, clBlack);
    struct Case
    {
        double tube;
        bool warned;
    };
    for (const Case c : { Case { 0.1, true }, Case { 0.3, false } }) {
        SCOPED_TRACE(c.tube);
        TubeSettings tubes;
        tubes.tube = c.tube;
        const PrintModel model = buildPrintModel(strokes, tubes, false);
        const std::string text = describePrintModel(model, tubes);
        EXPECT_EQ(text.find("thinner than a 0.2 mm first layer") != std::string::npos, c.warned)
            << text;
    }
}

TEST(PrintGeometry, ASegmentTooShortForADirectionIsKeptAsItIs)
{
    PrintStrokes strokes;
    // The square, 1e-620, underflows to 0. A direction found by dividing by a length taken from it
    // would be infinite or NaN, which the isfinite check below would catch.
    strokes.move({ 0, 0, 0 }, { 1e-310, 0, 0 }, clBlack); // its square is no number above 0
    strokes.move({ 5, 5, 5 }, { 5, 5 + 1e-9, 5 }, clRed);
    strokes.move({ 10, 0, 0 }, { 20, 0, 0 }, clBlack);
    const std::vector<Span> spans = spansOf(strokes.merged());
    // The two black segments lie on one line but almost 10 apart, so they stay separate, and
    // neither short segment is dropped.
    ASSERT_EQ(spans.size(), 3u);
    std::size_t red = 0;
    for (const Span& s : spans) {
        red += s.colour == clRed ? 1 : 0;
        EXPECT_TRUE(std::isfinite(s.a.x) && std::isfinite(s.b.x));
    }
    EXPECT_EQ(red, 1u);
}

// Checks the keys against std::stable_sort, but the order of equal items only against the same
// sort on one thread: ties may fall differently from a stable sort, provided they fall the same
// way every time.
TEST(ParallelParts, SortedOnEveryCoreAsOnOne)
{
    // Items sorted by key alone: their numbers tell apart items the order does not.
    struct Item
    {
        std::uint64_t key;
        std::uint32_t number;
    };
    struct Case
    {
        const char* name;
        std::size_t n;
        std::function<std::uint64_t(std::size_t)> key;
    };
    std::mt19937_64 random(3);
    // As long as the largest case that reads it, since the keys index it directly by item.
    std::vector<std::uint64_t> noise(300000);
    for (std::uint64_t& v : noise) {
        v = random();
    }
    const Case cases[] = {
        { "few, sorted on one thread", 1000, [&](std::size_t i) { return noise[i] % 50; } },
        { "many, each key once", 300000, [&](std::size_t i) { return noise[i]; } },
        { "many of 97 keys", 300000, [](std::size_t i) { return (i * 7919) % 97; } },
        { "all the same", 200000, [](std::size_t) { return std::uint64_t { 42 }; } },
        { "sorted already", 200000, [](std::size_t i) { return std::uint64_t(i); } },
        { "backwards", 200000, [](std::size_t i) { return std::uint64_t(1000000 - i); } },
        { "all but a few the same", 200000,
          [&](std::size_t i) { return i % 1000 == 0 ? noise[i] : std::uint64_t { 7 }; } },
    };
    const auto byKey = [](const Item& a, const Item& b) { return a.key < b.key; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Item> items(c.n);
        for (std::size_t i = 0; i < c.n; ++i) {
            items[i] = { c.key(i), std::uint32_t(i) };
        }
        std::vector<Item> expected = items;
        std::stable_sort(expected.begin(), expected.end(), byKey);
        std::vector<Item> all = items;
        sortInParallel(all, byKey);
        std::vector<Item> alone = items;
        {
            // The block ends the limit before the next case, whose first sort must again have all
            // the threads.
            const tbb::global_control one(tbb::global_control::max_allowed_parallelism, 1);
            sortInParallel(alone, byKey);
        }
        ASSERT_EQ(all.size(), c.n);
        // With the size unchanged and no number seen twice, every item is still there exactly
        // once, so none was lost or copied over another.
        std::vector<bool> seen(c.n, false);
        for (std::size_t i = 0; i < c.n; ++i) {
            ASSERT_EQ(all[i].key, expected[i].key) << "at " << i;
            ASSERT_FALSE(seen[all[i].number]) << "item " << all[i].number << " twice";
            seen[all[i].number] = true;
            // Ties in the same order whatever the number of threads.
            ASSERT_EQ(all[i].number, alone[i].number) << "at " << i;
        }
    }
}

// The plain loop gives the expected result: the kept items' values in rising order of index. The
// cases include parts that keep nothing before a part that does: of 70000 items only the nine from
// 69991 on are kept.
TEST(ParallelParts, KeptInOrderAsByOneLoop)
{
    struct Case
    {
        const char* name;
        std::size_t n;
        std::function<bool(std::size_t)> keep;
    };
    const Case cases[] = {
        { "none", 100000, [](std::size_t) { return false; } },
        { "all", 100000, [](std::size_t) { return true; } },
        { "every third or seventh", 100000,
          [](std::size_t i) { return i % 3 == 0 || i % 7 == 0; } },
        { "only in the last part", 70000, [](std::size_t i) { return i > 69990; } },
        { "nothing to look at", 0, [](std::size_t) { return true; } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint64_t> expected;
        for (std::size_t i = 0; i < c.n; ++i) {
            if (c.keep(i)) {
                // The value differs from its index, 7 for item 2, so returning indices in place of
                // values would show.
                expected.push_back(3 * i + 1);
            }
        }
        const std::vector<std::uint64_t> kept = keptInOrder<std::uint64_t>(
            c.n, c.keep, [](std::size_t i) { return std::uint64_t(3 * i + 1); });
        EXPECT_TRUE(kept == expected);
    }
}
