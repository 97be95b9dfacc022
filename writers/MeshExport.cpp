#include "writers/MeshExport.h"

#include "writers/MoveFanOut.h"
#include "writers/ObjWriter.h"
#include "writers/StlWriter.h"
#include "writers/ThreeMfWriter.h"
#include "writers/WorkerArena.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/parallel_reduce.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

// Surface samples a model may hold; each costs up to about 100 bytes while the solid is made
// (the distances round it, the mesher's tables), so this keeps the model within about 64 MB.
// Only paths of more than a metre of tube are sampled more coarsely for it.
constexpr double kMaxSurfaceSamples = 0.6e6;
// What reducing the path to its geometry and laying it down takes for each of its points: the
// segments sorted by their lines, the merged spans and their strokes.
constexpr std::uint64_t kGeometryBytesPerPoint = 160;
// The cells of a tube's diameter counted at most to bound the surface of a path that runs over
// itself, and the most room their table takes.
constexpr std::size_t kMaxCountedCells = 1 << 20;
constexpr std::uint64_t kCellTableBytes = 4 * kMaxCountedCells * sizeof(std::uint64_t);

// The surface the tubes can have at most, in square millimetres: the path's length round the
// tube, but no more than the faces of every cube of a tube's diameter the path passes through,
// where it runs over or across itself many times. The cubes are counted on every core: how many
// there are does not depend on who counts which.
double surfaceBound(const PrintStrokes& strokes, const ModelLayout& layout, double radius)
{
    const double pi = 3.141592653589793;
    const double byLength = layout.length * 2 * pi * radius + 4 * pi * radius * radius;
    const double cell = 2 * radius;
    const double perCell = 6 * cell * cell;
    const auto key = [cell](const tvektor& p) {
        // 21 bits an axis hold every cell of a model within the coordinate limit.
        const auto axis = [cell](double v) {
            return std::uint64_t(std::int64_t(std::floor(v / cell)) & 0x1FFFFF);
        };
        return (axis(p.x) << 42) | (axis(p.y) << 21) | axis(p.z);
    };
    const auto& points = strokes.points();
    const auto& all = strokes.strokes();
    // A segment from a to b in millimetres on the bed, sampled at steps + 1 points.
    struct Sampled
    {
        tvektor a, d;
        int steps;
    };
    const auto sampled = [&](const tvektor& pa, const tvektor& pb) {
        const tvektor a = rotate(layout.rotation, pa);
        const tvektor b = rotate(layout.rotation, pb);
        const tvektor d { (b.x - a.x) * layout.scale, (b.y - a.y) * layout.scale,
                          (b.z - a.z) * layout.scale };
        const double length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        return Sampled { { a.x * layout.scale, a.y * layout.scale, a.z * layout.scale },
                         d,
                         1 + int(std::min(length / radius, 1e6)) };
    };
    // New cells a thread counts before it adds them to the count all threads see.
    constexpr std::uint64_t kCountedAlone = 256;
    const std::uint64_t samples = tbb::parallel_reduce(
        tbb::blocked_range<std::size_t>(0, all.size()), std::uint64_t { 0 },
        [&](const tbb::blocked_range<std::size_t>& range, std::uint64_t n) {
            for (std::size_t k = range.begin(); k < range.end(); ++k) {
                for (std::uint32_t i = 1; i < all[k].count; ++i) {
                    n += std::uint64_t(
                        sampled(points[all[k].first + i - 1], points[all[k].first + i]).steps + 1);
                }
            }
            return n;
        },
        std::plus<>());
    // An open table of the cells seen, twice as large as the most that are counted, each cell
    // stored as its key plus one so that zero marks a free place.
    std::size_t bits = 10;
    while ((std::size_t { 1 } << bits)
           < 2 * std::min(samples, kMaxCountedCells + kMaxWorkers * kCountedAlone)) {
        ++bits;
    }
    const std::size_t size = std::size_t { 1 } << bits;
    // Cleared on every core instead of by one thread as it is allocated.
    const std::unique_ptr<std::uint64_t[]> table
        = std::make_unique_for_overwrite<std::uint64_t[]>(size);
    tbb::parallel_for(std::size_t(0), size, [&table](std::size_t i) { table[i] = 0; });
    const std::uint64_t mask = size - 1;
    // Whether the cell is new to the table.
    const auto added = [&](std::uint64_t cellKey) {
        const std::uint64_t stored = cellKey + 1;
        // The product's high bits depend on all of the key's.
        for (std::uint64_t at = (cellKey * 0x9E3779B97F4A7C15u) >> (64 - bits);;
             at = (at + 1) & mask) {
            const std::atomic_ref<std::uint64_t> place(table[at]);
            std::uint64_t there = place.load(std::memory_order_relaxed);
            if (there == 0
                && place.compare_exchange_strong(there, stored, std::memory_order_relaxed)) {
                return true;
            }
            if (there == stored) {
                return false;
            }
        }
    };
    // The count all threads see is never more than the cells in the table, so that stopping
    // once it is enough stops only where the whole count would be.
    std::atomic<std::uint64_t> count { 0 };
    std::atomic<bool> enough { false };
    const auto tooMany
        = [&](std::uint64_t n) { return double(n) * perCell >= byLength || n > kMaxCountedCells; };
    tbb::parallel_for(
        tbb::blocked_range<std::size_t>(0, all.size()),
        [&](const tbb::blocked_range<std::size_t>& range) {
            std::uint64_t alone = 0;
            const auto tell = [&] {
                if (tooMany(count.fetch_add(alone, std::memory_order_relaxed) + alone)) {
                    enough.store(true, std::memory_order_relaxed);
                }
                alone = 0;
            };
            for (std::size_t k = range.begin(); k < range.end(); ++k) {
                for (std::uint32_t i = 1; i < all[k].count; ++i) {
                    if (enough.load(std::memory_order_relaxed)) {
                        return;
                    }
                    const Sampled s
                        = sampled(points[all[k].first + i - 1], points[all[k].first + i]);
                    for (int step = 0; step <= s.steps; ++step) {
                        const double t = double(step) / s.steps;
                        alone += added(key(
                                     { s.a.x + t * s.d.x, s.a.y + t * s.d.y, s.a.z + t * s.d.z }))
                            ? 1
                            : 0;
                        // Past so many cells the count itself would cost what
                        // the model does; the length bounds the surface then.
                        if (alone == kCountedAlone) {
                            tell();
                            if (enough.load(std::memory_order_relaxed)) {
                                return;
                            }
                        }
                    }
                }
            }
            tell();
        });
    if (enough.load() || tooMany(count.load())) {
        return byLength;
    }
    return std::min(byLength, double(count.load()) * perCell);
}

// The sampling step: fine enough for the tube's round shape, coarser only when the tubes' surface
// is so large that the fine step would need too many samples.
double voxelFor(const PrintStrokes& strokes, const ModelLayout& layout, double radius)
{
    const double fine = fineVoxel(radius);
    const double coarse = std::sqrt(surfaceBound(strokes, layout, radius) / kMaxSurfaceSamples);
    // Sample positions are counted in int: a hair-thin tube on a large model stays in range.
    const double side = std::max({ layout.size[0], layout.size[1], layout.size[2] });
    return std::max({ fine, coarse, side / 1e7 });
}

// Samples the tubes cost to write: along each tube, from a reach before its start to a reach
// past its end, a square of twice the reach.
double solidWork(const PrintStrokes& strokes, const ModelLayout& layout, double radius,
                 double voxel)
{
    const double reach = radius / voxel + 4;
    const double slice = (2 * reach + 1) * (2 * reach + 1);
    double work = 0;
    const auto& points = strokes.points();
    for (const PrintStroke& s : strokes.strokes()) {
        for (std::uint32_t i = 1; i < s.count; ++i) {
            const tvektor& a = points[s.first + i - 1];
            const tvektor& b = points[s.first + i];
            const double length = std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y)
                                            + (b.z - a.z) * (b.z - a.z))
                * layout.scale / voxel;
            work += (length + 2 * reach) * slice;
        }
    }
    return work;
}

std::string millimetres(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

std::string hundredths(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

} // namespace

std::vector<TColor> writeObjPath(tpumoliste& liste, const PictureSettings& picture,
                                 std::ostream& out, std::string_view materialFile)
{
    ObjWriter writer(out, materialFile);
    movesOf(liste, picture)(writer);
    return writer.colours();
}

PrintStrokes collectPrintStrokes(const MoveReplay& replay, MoveObserver* also)
{
    PrintStrokes strokes;
    if (also == nullptr) {
        replay(strokes);
    } else {
        MoveFanOut both { &strokes, also };
        replay(both);
    }
    return strokes;
}

bool hasPrintableLine(const PrintStrokes& strokes)
{
    for (const PrintStroke& s : strokes.strokes()) {
        if (s.count >= 2) {
            return true;
        }
    }
    return false;
}

PrintModel buildPrintModel(tpumoliste& liste, const PictureSettings& picture,
                           const TubeSettings& tubes, bool colours)
{
    return buildPrintModel(collectPrintStrokes(movesOf(liste, picture)), tubes, colours);
}

PrintModel buildPrintModel(const PrintStrokes& drawn, const TubeSettings& tubes, bool colours,
                           const SolidControl* control)
{
    PrintModel model;
    model.leftOut = drawn.leftOut();
    model.empty = !hasPrintableLine(drawn);
    if (model.empty) {
        return model;
    }
    // Lines drawn over and over cost what they show, and lay the model down by its shape; the
    // parallel loops of both on as many threads as can start beside what they need.
    PrintStrokes strokes;
    withinWorkerBudget(kGeometryBytesPerPoint * drawn.points().size(), [&] {
        strokes = drawn.merged();
        model.layout = layOut(strokes.points(), strokes.strokes(), tubes);
    });
    for (const double side : model.layout.size) {
        // Also false for NaN: a scale so large that the size is no number.
        if (!(side <= kMaxModelSide)) {
            model.tooLarge = true;
            return model;
        }
    }
    SolidShape shape;
    shape.radius = tubes.tube / 2;
    shape.cut = tubes.tube * tubes.cut;
    withinWorkerBudget(kCellTableBytes,
                       [&] { shape.voxel = voxelFor(strokes, model.layout, shape.radius); });
    model.voxel = shape.voxel;
    // Also true for NaN.
    // A sampling step beyond the tube's radius no longer sees the tube's round shape, and its
    // surface falls apart into specks; a drawing that needs it is refused like one of too much
    // work. Also true for NaN.
    if (shape.voxel > shape.radius
        || !(solidWork(strokes, model.layout, shape.radius, shape.voxel) <= kMaxSolidWork)) {
        model.tooMuchWork = true;
        return model;
    }
    model.solid = buildSolid(strokes.points(), strokes.strokes(), model.layout, shape, colours,
                             &model.report, control);
    return model;
}

std::string describePrintModel(const PrintModel& model, const TubeSettings& tubes)
{
    const ModelLayout& l = model.layout;
    std::string text = "model " + millimetres(l.size[0]) + " x " + millimetres(l.size[1]) + " x "
        + millimetres(l.size[2]) + " mm";
    char scale[64];
    std::snprintf(scale, sizeof scale, "%.4g mm per unit", l.scale);
    if (l.scaledToFit) {
        text += ", scaled down to " + std::string(scale) + " to fit the "
            + millimetres(tubes.bed[0]) + " x " + millimetres(tubes.bed[1]) + " x "
            + millimetres(tubes.bed[2]) + " mm bed";
    } else {
        text += ", " + std::string(scale);
    }
    if (l.turnDegrees > 0) {
        text += ", turned " + millimetres(l.turnDegrees) + " degrees to lie "
            + (l.planar ? "flat" : "low");
    }
    if (!l.fits) {
        text += "; larger than the bed";
    }
    if (model.voxel > fineVoxel(tubes.tube / 2) * 1.0001) {
        text += "; surface sampled coarsely (" + millimetres(model.voxel * 100)
            + "/100 mm) for its size";
    }
    if (const double deviation = statedDeviation(model); deviation > 0) {
        text += "; the surface keeps within " + hundredths(deviation) + " mm of the tubes";
    }
    if (thinnerThanFirstLayer(model)) {
        text += "; warning: thinner than a " + millimetres(kFirstLayer)
            + " mm first layer, a slicer finds nothing to print; choose a thicker --tube";
    }
    return text;
}

double statedDeviation(const PrintModel& model)
{
    // Rounded up to the hundredth that is stated.
    const double deviation = std::ceil(model.report.deviation * 100 - 1e-9) / 100;
    return deviation > kSurfaceTolerance ? deviation : 0;
}

std::string tooMuchWorkText()
{
    return "Das Modell wäre zu aufwendig zu berechnen (zu viele oder zu lange Röhren für ihre "
           "Dicke); wähle eine dickere Röhre oder einen kleineren Maßstab, oder zeichne weniger "
           "Linien";
}

bool thinnerThanFirstLayer(const PrintModel& model)
{
    return model.layout.size[2] < kFirstLayer;
}

void writeStlModel(std::ostream& out, const PrintModel& model)
{
    writeStlHeader(out, static_cast<std::uint32_t>(model.triangleCount()));
    writeStlTriangles(out, model.solid.vertices, model.solid.triangles);
}

void write3mfModel(std::ostream& out, const PrintModel& model)
{
    write3mf(out, model.solid);
}
