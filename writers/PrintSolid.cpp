// The only file that sees OpenVDB: its headers are heavy.
#include "writers/PrintSolid.h"

#include "writers/FixedParts.h"
#include "writers/ParallelSort.h"
#include "writers/WorkerArena.h"
#include "writers/WorkerBudget.h"

#include <openvdb/openvdb.h>
#include <openvdb/tools/Prune.h>
#include <openvdb/tools/VolumeToMesh.h>
#include <tbb/blocked_range.h>
#include <tbb/enumerable_thread_specific.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <numbers>
#include <numeric>
#include <queue>
#include <thread>
#include <unordered_map>

namespace {

// What building a solid may take besides its threads: the distances and the mesher's tables of
// the most surface samples a model is given, and the mesh.
constexpr std::uint64_t kSolidWorkBytes = std::uint64_t { 128 } << 20;
// What meshing takes for each leaf of the level set: about 5 KB were seen on long drawings, 9 KB
// on small ones, which the room asked for besides covers.
constexpr std::uint64_t kMeshBytesPerLeaf = 8 << 10;
// Voxels on each side of the surface that hold distances; fewer break the meshing.
constexpr double kHalfWidth = 3;
// Lets the mesher merge cells where the surface is flat, so the bottom and long straight tubes
// take few triangles; kept low enough that facets keep to the tubes' round shape.
constexpr double kAdaptivity = 0.1;
// Voxels a side of the blocks that are sampled in parallel, each by one task alone; a multiple
// of OpenVDB's leaf so that no leaf is shared between blocks.
constexpr int kBlock = 32;
// How far above the cut, in sampling steps, a point is set on the cut plane.
constexpr double kBorderSnap = 0.5;
// The voxels' layers lie this many steps above multiples of the step: half way, so that the
// cut at z = 0 falls between two layers, where the sampling finds it best.
constexpr double kLayerShift = 0.5;
// A separate piece of less than this part of a ball of the tube's radius is a speck of the
// sampling: every piece of the drawing holds at least a whole tube's cut section.
constexpr double kCrumbFraction = 0.1;
// Sampling steps beyond the radius within which the tubes are looked for that matter to a vertex
// or facet: the mesher's vertices lie within a step of the surface, settling moves them by at
// most kMostSettle.
constexpr double kNearSurface = 2;
// The cells in which the tubes near a point are looked for, as a part of the distance at which
// they matter: smaller cells hold fewer tubes that are too far, but take more looking up.
constexpr double kTubeCell = 0.7;
// A tube within this many sampling steps of the nearest one counts as coinciding with it when
// the colour of a facet is chosen.
constexpr double kSameTube = 1e-3;

using Triangle = std::array<std::uint32_t, 3>;
using Vec3d = openvdb::Vec3d;

// A tube's axis in millimetres, in the frame of the bed, and its colour's rank.
struct Segment
{
    Vec3d a, b;
    std::uint32_t colour;
};

std::int64_t blockOf(double index)
{
    return static_cast<std::int64_t>(std::floor(index / kBlock));
}

// Blocks of kBlock voxels a side, numbered so that 21 bits an axis hold every block of a model
// within the size limit.
using BlockKey = std::uint64_t;
constexpr std::int64_t kBlockBias = std::int64_t { 1 } << 20;

BlockKey blockKey(std::int64_t x, std::int64_t y, std::int64_t z)
{
    return (static_cast<BlockKey>(x + kBlockBias) << 42)
        | (static_cast<BlockKey>(y + kBlockBias) << 21) | static_cast<BlockKey>(z + kBlockBias);
}

openvdb::Coord blockOrigin(BlockKey key)
{
    const auto axis = [key](int shift) {
        return int((static_cast<std::int64_t>((key >> shift) & 0x1FFFFF) - kBlockBias) * kBlock);
    };
    return { axis(42), axis(21), axis(0) };
}

// A number under a key: a segment under its block or cell, a point under its cell, a triangle
// under its edge; sorted by key and then by number.
struct KeyedIndex
{
    std::uint64_t key;
    std::uint32_t index;

    bool operator<(const KeyedIndex& o) const
    {
        return key != o.key ? key < o.key : index < o.index;
    }
};

// Buckets the pairs are sorted into by their key's column (x and y), so that the buckets can be
// sorted side by side and every column lies in one bucket.
constexpr std::size_t kJoinBucketBits = 10;
constexpr std::size_t kJoinBuckets = std::size_t { 1 } << kJoinBucketBits;

std::size_t joinBucketOf(BlockKey key)
{
    return std::size_t(((key >> 21) * 0x9E3779B97F4A7C15u) >> (64 - kJoinBucketBits));
}

// The pairs of all parts in one list, bucket by bucket, each bucket sorted by key and then by
// segment: every column's keys in one sorted run, the same list on any number of threads.
class JoinedPairs
{
public:
    // The parts are emptied.
    explicit JoinedPairs(std::vector<std::vector<KeyedIndex>>& parts)
    {
        const std::size_t n = parts.size();
        std::vector<std::size_t> at(n * kJoinBuckets, 0);
        tbb::parallel_for(std::size_t(0), n, [&](std::size_t p) {
            for (const KeyedIndex& k : parts[p]) {
                ++at[p * kJoinBuckets + joinBucketOf(k.key)];
            }
        });
        const std::size_t total = countsToPlaces(at, n, kJoinBuckets, bucketStart_);
        size_ = total;
        // Left unset here: the parts' threads fill it, each page where it is used first.
        pairs_ = std::make_unique_for_overwrite<KeyedIndex[]>(total);
        tbb::parallel_for(std::size_t(0), n, [&](std::size_t p) {
            for (const KeyedIndex& k : parts[p]) {
                pairs_[at[p * kJoinBuckets + joinBucketOf(k.key)]++] = k;
            }
            parts[p] = {};
        });
        tbb::parallel_for(std::size_t(0), kJoinBuckets, [&](std::size_t b) {
            std::sort(pairs_.get() + bucketStart_[b], pairs_.get() + bucketStart_[b + 1]);
        });
    }

    std::size_t size() const { return size_; }
    const KeyedIndex& operator[](std::size_t k) const { return pairs_[k]; }
    // Where bucket b begins; bucketStart(kJoinBuckets) is the end.
    std::size_t bucketStart(std::size_t b) const { return bucketStart_[b]; }

private:
    std::unique_ptr<KeyedIndex[]> pairs_;
    std::size_t size_ = 0;
    std::vector<std::size_t> bucketStart_;
};

// Every segment listed under each block its tube, with the band of distances round it, can
// reach, each block once.
class BlockIndex
{
public:
    struct Block
    {
        BlockKey key;
        std::uint32_t begin, end; // into members
    };

    BlockIndex(const std::vector<Segment>& segments, double voxel, double reach)
    {
        const double margin = reach / voxel + kBlock / 4.0 + 1;
        // Segments whose blocks one task finds.
        constexpr std::size_t kPart = 1 << 12;
        std::vector<std::vector<KeyedIndex>> parts((segments.size() + kPart - 1) / kPart);
        tbb::parallel_for(std::size_t(0), parts.size(), [&](std::size_t part) {
            std::vector<BlockKey> own;
            const std::size_t last = std::min(segments.size(), (part + 1) * kPart);
            for (std::size_t i = part * kPart; i < last; ++i) {
                const Vec3d shift(0, 0, kLayerShift * voxel);
                const Vec3d a = (segments[i].a - shift) / voxel;
                const Vec3d b = (segments[i].b - shift) / voxel;
                const int steps = 1 + int(std::ceil((b - a).length() / (kBlock / 2.0)));
                own.clear();
                for (int k = 0; k <= steps; ++k) {
                    const Vec3d c = a + (b - a) * (double(k) / steps);
                    for (std::int64_t x = blockOf(c.x() - margin); x <= blockOf(c.x() + margin);
                         ++x)
                        for (std::int64_t y = blockOf(c.y() - margin); y <= blockOf(c.y() + margin);
                             ++y)
                            for (std::int64_t z = blockOf(c.z() - margin);
                                 z <= blockOf(c.z() + margin); ++z)
                                own.push_back(blockKey(x, y, z));
                }
                std::sort(own.begin(), own.end());
                own.erase(std::unique(own.begin(), own.end()), own.end());
                for (const BlockKey key : own) {
                    parts[part].push_back({ key, std::uint32_t(i) });
                }
            }
        });
        const JoinedPairs pairs(parts);
        members_.resize(pairs.size());
        // The blocks of each bucket, found side by side and joined in the buckets' order.
        std::vector<std::vector<Block>> found(kJoinBuckets);
        tbb::parallel_for(std::size_t(0), kJoinBuckets, [&](std::size_t b) {
            const std::size_t end = pairs.bucketStart(b + 1);
            for (std::size_t k = pairs.bucketStart(b); k < end; ++k) {
                members_[k] = pairs[k].index;
                if (k == pairs.bucketStart(b) || pairs[k].key != pairs[k - 1].key) {
                    if (!found[b].empty()) {
                        found[b].back().end = std::uint32_t(k);
                    }
                    found[b].push_back({ pairs[k].key, std::uint32_t(k), 0 });
                }
            }
            if (!found[b].empty()) {
                found[b].back().end = std::uint32_t(end);
            }
        });
        for (const std::vector<Block>& f : found) {
            blocks_.insert(blocks_.end(), f.begin(), f.end());
        }
    }

    const std::vector<Block>& blocks() const { return blocks_; }
    const std::uint32_t* begin(const Block& b) const { return members_.data() + b.begin; }
    const std::uint32_t* end(const Block& b) const { return members_.data() + b.end; }

private:
    std::vector<Block> blocks_;
    std::vector<std::uint32_t> members_;
};

// A tube's axis made ready for many distance queries: no division and no root in the loop that
// finds the nearest axis among many.
struct Axis
{
    Vec3d a, d; // start, and end less start
    double inverse; // 1 / |d|², 0 for an axis of no length
    std::uint32_t colour;

    explicit Axis(const Segment& s)
        : a(s.a)
        , d(s.b - s.a)
        , inverse(d.lengthSqr() > 0 ? 1 / d.lengthSqr() : 0)
        , colour(s.colour)
    {
    }

    double along(const Vec3d& p) const { return std::clamp((p - a).dot(d) * inverse, 0.0, 1.0); }
    Vec3d foot(const Vec3d& p) const { return a + d * along(p); }
    double distanceSqr(const Vec3d& p) const { return (p - foot(p)).lengthSqr(); }
};

// The segments by the cells of a grid they pass through; the segments within a distance of a
// cell are those of the cells round it.
class TubeIndex
{
public:
    using Cell = std::array<std::int64_t, 3>;

    // cell: the side wished for, made larger where the model is so large that the cells would
    // not be numbered in 21 bits an axis.
    TubeIndex(const std::vector<Segment>& segments, double cell)
    {
        double extent = 1;
        for (const Segment& s : segments) {
            for (int k = 0; k < 3; ++k) {
                extent = std::max({ extent, std::fabs(s.a[k]), std::fabs(s.b[k]) });
            }
        }
        cell_ = std::max(cell, extent / double(kBlockBias / 4));
        std::vector<std::vector<KeyedIndex>> parts((segments.size() + kPart - 1) / kPart);
        tbb::parallel_for(std::size_t(0), parts.size(), [&](std::size_t part) {
            const std::size_t last = std::min(segments.size(), (part + 1) * kPart);
            for (std::size_t i = part * kPart; i < last; ++i) {
                passedCells(segments[i], std::uint32_t(i), parts[part]);
            }
        });
        const JoinedPairs pairs(parts);
        keys_.resize(pairs.size());
        members_.resize(pairs.size());
        tbb::parallel_for(std::size_t(0), pairs.size(), [&](std::size_t k) {
            keys_[k] = pairs[k].key;
            members_[k] = pairs[k].index;
        });
        // Looking up a column costs one probe instead of a search through all cells.
        for (std::size_t k = 0; k < keys_.size();) {
            const BlockKey column = keys_[k] >> 21;
            const std::size_t first = k;
            while (k < keys_.size() && keys_[k] >> 21 == column) {
                ++k;
            }
            columns_.emplace(column, std::pair(std::uint32_t(first), std::uint32_t(k)));
        }
    }

    double cell() const { return cell_; }

    Cell cellOf(const Vec3d& p) const
    {
        return { std::int64_t(std::floor(p.x() / cell_)), std::int64_t(std::floor(p.y() / cell_)),
                 std::int64_t(std::floor(p.z() / cell_)) };
    }

    Vec3d centreOf(const Cell& c) const
    {
        return Vec3d(double(c[0]) + 0.5, double(c[1]) + 0.5, double(c[2]) + 0.5) * cell_;
    }

    static BlockKey keyOf(const Cell& c) { return key(c[0], c[1], c[2]); }

    // The rings of cells round a cell that hold every segment within distance of a point in it.
    int ringsFor(double distance) const { return int(std::ceil(distance / cell_)); }

    // Every segment that passes through a cell within rings of c, once for each such cell, in
    // the cells' order.
    void gather(const Cell& c, int rings, std::vector<std::uint32_t>& out) const
    {
        out.clear();
        for (std::int64_t x = c[0] - rings; x <= c[0] + rings; ++x) {
            for (std::int64_t y = c[1] - rings; y <= c[1] + rings; ++y) {
                // Cells along z have consecutive keys.
                const auto column = columns_.find(key(x, y, 0) >> 21);
                if (column == columns_.end()) {
                    continue;
                }
                const auto begin = keys_.begin() + column->second.first;
                const auto end = keys_.begin() + column->second.second;
                const auto from = std::lower_bound(begin, end, key(x, y, c[2] - rings));
                const auto to = std::upper_bound(from, end, key(x, y, c[2] + rings));
                for (auto m = from; m != to; ++m) {
                    out.push_back(members_[std::size_t(m - keys_.begin())]);
                }
            }
        }
    }

private:
    // Segments whose cells are found by one task.
    static constexpr std::size_t kPart = 1 << 14;

    // Cells within the numbering's range have consecutive keys along z.
    static BlockKey key(std::int64_t x, std::int64_t y, std::int64_t z)
    {
        return (static_cast<BlockKey>(x + kBlockBias) << 42)
            + (static_cast<BlockKey>(y + kBlockBias) << 21) + static_cast<BlockKey>(z + kBlockBias);
    }

    // The cells the axis passes through, one after the other.
    void passedCells(const Segment& s, std::uint32_t i, std::vector<KeyedIndex>& pairs) const
    {
        const Vec3d a = s.a / cell_;
        const Vec3d b = s.b / cell_;
        const Vec3d d = b - a;
        std::array<std::int64_t, 3> at {}, end {}, step {};
        std::array<double, 3> next {}, delta {};
        std::int64_t count = 1;
        for (int k = 0; k < 3; ++k) {
            at[k] = std::int64_t(std::floor(a[k]));
            end[k] = std::int64_t(std::floor(b[k]));
            step[k] = d[k] > 0 ? 1 : -1;
            next[k] = d[k] != 0 ? ((double(at[k]) + (d[k] > 0 ? 1 : 0)) - a[k]) / d[k] : INFINITY;
            delta[k] = d[k] != 0 ? std::fabs(1 / d[k]) : INFINITY;
            count += std::abs(end[k] - at[k]);
        }
        for (std::int64_t n = 0; n < count; ++n) {
            pairs.push_back({ key(at[0], at[1], at[2]), i });
            if (at == end) {
                break;
            }
            int k = next[0] < next[1] ? 0 : 1;
            k = next[2] < next[k] ? 2 : k;
            at[k] += step[k];
            next[k] += delta[k];
        }
    }

    double cell_ = 1;
    std::vector<BlockKey> keys_;
    std::vector<std::uint32_t> members_;
    // The cells of each column along z, by the column's x and y.
    std::unordered_map<BlockKey, std::pair<std::uint32_t, std::uint32_t>> columns_;
};

// The points grouped by the cell of the index they lie in: work(cell, first, last) is called in
// parallel for each group, with the points' numbers from first to last.
template<typename F>
void forEachCell(const std::vector<Vec3d>& points, const TubeIndex& index, F work)
{
    std::vector<KeyedIndex> order(points.size());
    tbb::parallel_for(std::size_t(0), points.size(), [&](std::size_t i) {
        order[i] = { TubeIndex::keyOf(index.cellOf(points[i])), std::uint32_t(i) };
    });
    sortInParallel(order, std::less<>());
    std::vector<std::uint32_t> numbers(order.size());
    tbb::parallel_for(std::size_t(0), order.size(),
                      [&](std::size_t k) { numbers[k] = order[k].index; });
    std::vector<std::size_t> starts = keptInOrder<std::size_t>(
        order.size(),
        [&order](std::size_t k) { return k == 0 || order[k].key != order[k - 1].key; },
        [](std::size_t k) { return k; });
    starts.push_back(order.size());
    order = {};
    tbb::parallel_for(tbb::blocked_range<std::size_t>(0, starts.size() - 1, 8),
                      [&](const tbb::blocked_range<std::size_t>& range) {
                          for (std::size_t g = range.begin(); g < range.end(); ++g) {
                              const std::uint32_t* first = numbers.data() + starts[g];
                              const std::uint32_t* last = numbers.data() + starts[g + 1];
                              work(index.cellOf(points[*first]), first, last);
                          }
                      });
}

// Axes side by side, one array for each of their numbers, so that the distances of a point from
// all of them are found in one loop the compiler runs on several axes at once.
class AxisSet
{
public:
    void clear()
    {
        for (std::vector<double>* v : { &ax_, &ay_, &az_, &dx_, &dy_, &dz_, &inverse_ }) {
            v->clear();
        }
        colour_.clear();
    }

    void add(const Axis& a)
    {
        ax_.push_back(a.a.x());
        ay_.push_back(a.a.y());
        az_.push_back(a.a.z());
        dx_.push_back(a.d.x());
        dy_.push_back(a.d.y());
        dz_.push_back(a.d.z());
        inverse_.push_back(a.inverse);
        colour_.push_back(a.colour);
    }

    // The k-th axis of from.
    void add(const AxisSet& from, std::size_t k)
    {
        ax_.push_back(from.ax_[k]);
        ay_.push_back(from.ay_[k]);
        az_.push_back(from.az_[k]);
        dx_.push_back(from.dx_[k]);
        dy_.push_back(from.dy_[k]);
        dz_.push_back(from.dz_[k]);
        inverse_.push_back(from.inverse_[k]);
        colour_.push_back(from.colour_[k]);
    }

    std::size_t size() const { return ax_.size(); }
    std::uint32_t colour(std::size_t k) const { return colour_[k]; }

    // The squared distances of p from every axis, into out.
    void distancesSqr(const Vec3d& p, std::vector<double>& out) const
    {
        const std::size_t n = size();
        out.resize(n);
        const double px = p.x(), py = p.y(), pz = p.z();
        const double* __restrict ax = ax_.data();
        const double* __restrict ay = ay_.data();
        const double* __restrict az = az_.data();
        const double* __restrict dx = dx_.data();
        const double* __restrict dy = dy_.data();
        const double* __restrict dz = dz_.data();
        const double* __restrict inverse = inverse_.data();
        double* __restrict d = out.data();
        for (std::size_t k = 0; k < n; ++k) {
            const double ex = px - ax[k], ey = py - ay[k], ez = pz - az[k];
            double t = (ex * dx[k] + ey * dy[k] + ez * dz[k]) * inverse[k];
            t = t > 0 ? t : 0;
            t = t < 1 ? t : 1;
            const double fx = ex - dx[k] * t, fy = ey - dy[k] * t, fz = ez - dz[k] * t;
            d[k] = fx * fx + fy * fy + fz * fz;
        }
    }

    // The point of the k-th axis nearest p.
    Vec3d foot(std::size_t k, const Vec3d& p) const
    {
        const Vec3d a(ax_[k], ay_[k], az_[k]), d(dx_[k], dy_[k], dz_[k]);
        return a + d * std::clamp((p - a).dot(d) * inverse_[k], 0.0, 1.0);
    }

private:
    std::vector<double> ax_, ay_, az_, dx_, dy_, dz_, inverse_;
    std::vector<std::uint32_t> colour_;
};

// The axes within distance of some point of a cell, in the order of the cells they pass, some
// more than once.
void axesNear(const TubeIndex& index, const TubeIndex::Cell& cell, double distance,
              const std::vector<Axis>& axes, std::vector<std::uint32_t>& scratch, AxisSet& out)
{
    const double halfDiagonal = 0.5 * std::sqrt(3.0) * index.cell();
    index.gather(cell, index.ringsFor(distance), scratch);
    const Vec3d centre = index.centreOf(cell);
    const double within = (distance + halfDiagonal) * (distance + halfDiagonal);
    out.clear();
    for (const std::uint32_t s : scratch) {
        if (axes[s].distanceSqr(centre) <= within) {
            out.add(axes[s]);
        }
    }
}

std::size_t blockIndex(const openvdb::Coord& ijk, const openvdb::Coord& low)
{
    return std::size_t(((ijk.x() - low.x()) * kBlock + (ijk.y() - low.y())) * kBlock
                       + (ijk.z() - low.z()));
}

struct Sampling
{
    double voxel;
    double radius;
    float background;
    bool seams = false; // mark the voxels where the surfaces of two tubes meet
};

// Sampling steps from the surfaces of two tubes within which a voxel lies on the seam where they
// meet: the mesher merges no cells there, so that its facets follow the groove.
constexpr double kSeamBand = 2;
// Leaves of the level set up to which seams are followed; the mesh then has up to
// kSeamMeshGrowth times the facets, which keeps it within the mesh of the largest level set a
// model is given (about 14,000 leaves were seen there).
constexpr std::size_t kSeamLeaves = 8000;
constexpr std::uint64_t kSeamMeshGrowth = 4;

// The least distance of each voxel of a block, and where seams are marked the next least, of
// another tube.
struct BlockDistances
{
    std::vector<float> least, second;
};

// Writes one tube, cut at z = 0, into the voxels of one block, kept densely, as the union with
// what is there: each voxel keeps the least distance. The voxels visited are those of the tube's
// slices across the axis it runs along most, so the work grows with its length and radius whatever
// its direction.
void addCapsule(BlockDistances& block, const Segment& s, const Sampling& p,
                const openvdb::Coord& low, const openvdb::Coord& high)
{
    const double v = p.voxel;
    const Vec3d a = (s.a - Vec3d(0, 0, kLayerShift * v)) / v;
    const Vec3d d = (s.b - s.a) / v;
    const double reach = (p.radius + p.background) / v;
    int major = 0;
    for (int k = 1; k < 3; ++k) {
        if (std::fabs(d[k]) > std::fabs(d[major])) {
            major = k;
        }
    }
    const int j = (major + 1) % 3;
    const int l = (major + 2) % 3;
    const double m0 = std::min(a[major], a[major] + d[major]);
    const double m1 = std::max(a[major], a[major] + d[major]);
    const int from = std::max(low[major], int(std::floor(m0 - reach)));
    const int to = std::min(high[major], int(std::ceil(m1 + reach)));
    const Vec3d ab = s.b - s.a;
    const double ab2 = ab.lengthSqr();
    const double outside2 = double(p.radius + p.background) * double(p.radius + p.background);
    openvdb::Coord ijk;
    for (int i = from; i <= to; ++i) {
        // The part of the axis within reach of this slice.
        double t0 = 0;
        double t1 = 1;
        if (d[major] != 0) {
            t0 = (i - reach - a[major]) / d[major];
            t1 = (i + reach - a[major]) / d[major];
            if (t0 > t1) {
                std::swap(t0, t1);
            }
            t0 = std::max(t0, 0.0);
            t1 = std::min(t1, 1.0);
            if (t0 > t1) {
                continue;
            }
        }
        const Vec3d p0 = a + d * t0;
        const Vec3d p1 = a + d * t1;
        const int j0 = std::max(low[j], int(std::floor(std::min(p0[j], p1[j]) - reach)));
        const int j1 = std::min(high[j], int(std::ceil(std::max(p0[j], p1[j]) + reach)));
        const int l0 = std::max(low[l], int(std::floor(std::min(p0[l], p1[l]) - reach)));
        const int l1 = std::min(high[l], int(std::ceil(std::max(p0[l], p1[l]) + reach)));
        ijk[major] = i;
        for (ijk[j] = j0; ijk[j] <= j1; ++ijk[j]) {
            for (ijk[l] = l0; ijk[l] <= l1; ++ijk[l]) {
                const Vec3d q(ijk.x() * v, ijk.y() * v, (ijk.z() + kLayerShift) * v);
                const Vec3d aq = q - s.a;
                const double t = ab2 > 0 ? std::clamp(aq.dot(ab) / ab2, 0.0, 1.0) : 0.0;
                const double axis2 = (aq - ab * t).lengthSqr();
                // Beyond the band: no root needed to know.
                if (axis2 >= outside2) {
                    continue;
                }
                // The tube's distance, and everything below the bottom outside.
                const double distance = std::max(std::sqrt(axis2) - p.radius, -q.z());
                if (distance >= p.background) {
                    continue;
                }
                const float value = float(std::max(distance, double(-p.background)));
                const std::size_t at = blockIndex(ijk, low);
                float& least = block.least[at];
                if (!p.seams) {
                    least = std::min(least, value);
                    continue;
                }
                if (value < least) {
                    // A tube visits each voxel once: the two least are of two tubes.
                    block.second[at] = least;
                    least = value;
                } else {
                    block.second[at] = std::min(block.second[at], value);
                }
            }
        }
    }
}

// The voxels of one block as the tree keeps them: those within the band with their distances,
// those deeper inside than the band marked inside without a value of their own; the others stay
// as they were, outside.
void storeBlock(const BlockDistances& block, const openvdb::Coord& low, const Sampling& p,
                openvdb::tree::ValueAccessor<openvdb::FloatTree>& acc,
                openvdb::tree::ValueAccessor<openvdb::BoolTree>& seams)
{
    const float band = float(kSeamBand * p.voxel);
    openvdb::Coord ijk;
    for (int x = 0; x < kBlock; ++x) {
        for (int y = 0; y < kBlock; ++y) {
            for (int z = 0; z < kBlock; ++z) {
                const std::size_t at = std::size_t((x * kBlock + y) * kBlock + z);
                const float value = block.least[at];
                if (value >= p.background) {
                    continue;
                }
                ijk = low.offsetBy(x, y, z);
                // Where the surfaces of two tubes meet.
                if (p.seams && value > -band && value < band && block.second[at] < band) {
                    seams.setValueOn(ijk);
                }
                if (value <= -p.background) {
                    acc.setValueOff(ijk, -p.background);
                } else {
                    acc.setValueOn(ijk, value);
                }
            }
        }
    }
}

void checkCancel(const SolidControl* control)
{
    if (control != nullptr && control->cancel != nullptr
        && control->cancel->load(std::memory_order_relaxed)) {
        throw SolidCancelled();
    }
}

// Reports progress, on the calling thread only.
class Progress
{
public:
    explicit Progress(const SolidControl* control)
        : control_(control)
    {
    }

    void at(int percent) const
    {
        if (control_ != nullptr && control_->progress && std::this_thread::get_id() == caller_) {
            control_->progress(percent);
        }
    }

private:
    const SolidControl* control_;
    std::thread::id caller_ = std::this_thread::get_id();
};

// The level set of the union of all tubes, cut at z = 0, sampled block by block in parallel.
openvdb::FloatGrid::Ptr unionOf(const std::vector<Segment>& segments, const BlockIndex& index,
                                const Sampling& sampling, const SolidControl* control,
                                const Progress& progress, openvdb::BoolTree& seams)
{
    const auto& blocks = index.blocks();
    openvdb::FloatGrid::Ptr grid = openvdb::FloatGrid::create(sampling.background);
    openvdb::math::Transform::Ptr transform
        = openvdb::math::Transform::createLinearTransform(sampling.voxel);
    transform->postTranslate(Vec3d(0, 0, kLayerShift * sampling.voxel));
    grid->setTransform(transform);
    grid->setGridClass(openvdb::GRID_LEVEL_SET);
    // Each thread writes its blocks into trees of its own, without waiting for the others; the
    // blocks share no leaf, so handing all threads' nodes over at the end gives the same tree
    // in whatever order.
    struct Own
    {
        openvdb::FloatTree::Ptr tree;
        openvdb::BoolTree::Ptr seams;
    };
    tbb::enumerable_thread_specific<Own> own([&sampling] {
        return Own { std::make_shared<openvdb::FloatTree>(sampling.background),
                     std::make_shared<openvdb::BoolTree>(false) };
    });
    std::atomic<std::size_t> done { 0 };
    tbb::parallel_for(tbb::blocked_range<std::size_t>(0, blocks.size(), 1),
                      [&](const tbb::blocked_range<std::size_t>& range) {
                          // The block's distances, densely: 128 or 256 KB for each task.
                          BlockDistances dense;
                          Own& trees = own.local();
                          openvdb::tree::ValueAccessor<openvdb::FloatTree> acc(*trees.tree);
                          openvdb::tree::ValueAccessor<openvdb::BoolTree> seamAcc(*trees.seams);
                          for (std::size_t b = range.begin(); b < range.end(); ++b) {
                              checkCancel(control);
                              const openvdb::Coord low = blockOrigin(blocks[b].key);
                              const openvdb::Coord high = low.offsetBy(kBlock - 1);
                              const std::size_t voxels = std::size_t(kBlock) * kBlock * kBlock;
                              dense.least.assign(voxels, sampling.background);
                              dense.second.assign(sampling.seams ? voxels : 0, sampling.background);
                              for (const std::uint32_t* s = index.begin(blocks[b]);
                                   s != index.end(blocks[b]); ++s) {
                                  addCapsule(dense, segments[*s], sampling, low, high);
                              }
                              storeBlock(dense, low, sampling, acc, seamAcc);
                              const std::size_t n = ++done;
                              progress.at(int(60 * n / blocks.size()));
                          }
                      });
    for (Own& trees : own) {
        grid->tree().merge(*trees.tree, openvdb::MERGE_NODES);
        seams.merge(*trees.seams, openvdb::MERGE_NODES);
        trees = {};
    }
    openvdb::tools::pruneLevelSet(grid->tree());
    return grid;
}

std::array<std::uint32_t, 3> sortedCorners(std::array<std::uint32_t, 3> t)
{
    std::sort(t.begin(), t.end());
    return t;
}

using EdgeKey = std::uint64_t;

EdgeKey edgeKey(std::uint32_t from, std::uint32_t to)
{
    return (EdgeKey(from) << 32) | to;
}

// The corner of t that lies on the segment between the other two, as 0 to 2, when t has no
// area; otherwise -1.
int cornerOnOppositeEdge(const SolidPart& part, const Triangle& t)
{
    std::array<Vec3d, 3> p;
    for (int k = 0; k < 3; ++k) {
        const auto& v = part.vertices[t[k]];
        p[k] = Vec3d(v[0], v[1], v[2]);
    }
    if ((p[1] - p[0]).cross(p[2] - p[0]).lengthSqr() != 0) {
        return -1;
    }
    for (int k = 0; k < 3; ++k) {
        const Vec3d& m = p[k];
        const Vec3d& a = p[(k + 1) % 3];
        const Vec3d& b = p[(k + 2) % 3];
        if ((m - a).dot(b - a) > 0 && (m - b).dot(a - b) > 0) {
            return k;
        }
    }
    return -1;
}

// Where the mesher closes a seam between merged cells it can leave triangles of no area, three
// corners on one line, which slicers and CSG tools refuse. Each is flipped with its neighbour
// across its long edge: (a, m, b) and (b, a, d) become (a, m, d) and (m, b, d), the same
// surface without the flat triangle.
void flipFlatTriangles(SolidPart& part)
{
    std::vector<char> isFlat(part.triangles.size());
    tbb::parallel_for(std::size_t(0), part.triangles.size(), [&](std::size_t i) {
        isFlat[i] = cornerOnOppositeEdge(part, part.triangles[i]) >= 0;
    });
    std::vector<std::size_t> flat;
    for (std::size_t i = 0; i < part.triangles.size(); ++i) {
        if (isFlat[i]) {
            flat.push_back(i);
        }
    }
    if (flat.empty()) {
        return;
    }
    std::unordered_map<EdgeKey, std::size_t> owner;
    const auto note = [&owner](const Triangle& t, std::size_t i) {
        for (int k = 0; k < 3; ++k) {
            owner[edgeKey(t[k], t[(k + 1) % 3])] = i;
        }
    };
    for (std::size_t i = 0; i < part.triangles.size(); ++i) {
        note(part.triangles[i], i);
    }
    // A row of flat triangles on one line needs a flip for each; a few rounds settle it.
    for (int round = 0; round < 8 && !flat.empty(); ++round) {
        std::vector<std::size_t> left;
        for (const std::size_t i : flat) {
            const Triangle t = part.triangles[i];
            const int k = cornerOnOppositeEdge(part, t);
            if (k < 0) {
                continue;
            }
            const std::uint32_t m = t[k], a = t[(k + 2) % 3], b = t[(k + 1) % 3];
            // t runs m -> b -> a; its neighbour across the long edge runs a -> b.
            const auto across = owner.find(edgeKey(a, b));
            if (across == owner.end()) {
                left.push_back(i);
                continue;
            }
            const std::size_t j = across->second;
            const Triangle& n = part.triangles[j];
            std::uint32_t d = 0;
            for (int c = 0; c < 3; ++c) {
                if (n[c] != a && n[c] != b) {
                    d = n[c];
                }
            }
            if (d == m || owner.count(edgeKey(m, d)) || owner.count(edgeKey(d, m))) {
                left.push_back(i);
                continue;
            }
            for (const Triangle& old : { t, n }) {
                for (int c = 0; c < 3; ++c) {
                    owner.erase(edgeKey(old[c], old[(c + 1) % 3]));
                }
            }
            part.triangles[i] = { m, b, d };
            part.triangles[j] = { m, d, a };
            note(part.triangles[i], i);
            note(part.triangles[j], j);
            if (cornerOnOppositeEdge(part, part.triangles[i]) >= 0) {
                left.push_back(i);
            }
            if (cornerOnOppositeEdge(part, part.triangles[j]) >= 0) {
                left.push_back(j);
            }
        }
        flat = std::move(left);
    }
}

// What the mesher gives: points, and polygons of three and four corners.
struct RawMesh
{
    std::vector<openvdb::Vec3s> points;
    std::vector<openvdb::Vec3I> triangles;
    std::vector<openvdb::Vec4I> quads;
};

// Meshes the level set and frees it, so that the mesh is cleaned up without it in memory.
RawMesh meshAndRelease(openvdb::FloatGrid::Ptr& grid, openvdb::BoolTree::Ptr& seams)
{
    RawMesh raw;
    openvdb::tools::VolumeToMesh mesher(0.0, kAdaptivity);
    if (seams != nullptr && !seams->empty()) {
        mesher.setAdaptivityMask(seams);
    }
    mesher(*grid);
    grid.reset();
    seams.reset();
    raw.points.resize(mesher.pointListSize());
    std::copy(mesher.pointList().get(), mesher.pointList().get() + raw.points.size(),
              raw.points.begin());
    mesher.pointList().reset(nullptr);
    openvdb::tools::PolygonPoolList& pools = mesher.polygonPoolList();
    std::size_t quads = 0, triangles = 0;
    for (std::size_t n = 0; n < mesher.polygonPoolListSize(); ++n) {
        quads += pools[n].numQuads();
        triangles += pools[n].numTriangles();
    }
    raw.quads.resize(quads);
    raw.triangles.resize(triangles);
    // Each pool's polygons where a loop over the pools in order would put them.
    std::vector<std::array<std::size_t, 2>> at(mesher.polygonPoolListSize() + 1, { 0, 0 });
    for (std::size_t n = 0; n < mesher.polygonPoolListSize(); ++n) {
        at[n + 1] = { at[n][0] + pools[n].numQuads(), at[n][1] + pools[n].numTriangles() };
    }
    tbb::parallel_for(std::size_t(0), mesher.polygonPoolListSize(), [&](std::size_t n) {
        const openvdb::tools::PolygonPool& pool = pools[n];
        for (std::size_t i = 0; i < pool.numQuads(); ++i) {
            raw.quads[at[n][0] + i] = pool.quad(i);
        }
        for (std::size_t i = 0; i < pool.numTriangles(); ++i) {
            raw.triangles[at[n][1] + i] = pool.triangle(i);
        }
    });
    return raw;
}

SolidPart meshOf(RawMesh raw, double voxel)
{
    const std::vector<openvdb::Vec3s>& points = raw.points;
    SolidPart part;
    // The mesher can place two of its points on one spot, and merged cells can leave two
    // triangles back to back; both are taken out so that every edge joins exactly two triangles.
    // Equal points are found by sorting them; each is numbered in order of its first use.
    struct Spot
    {
        std::array<std::uint32_t, 3> bits;
        std::uint32_t index;
        bool operator<(const Spot& o) const
        {
            return bits != o.bits ? bits < o.bits : index < o.index;
        }
    };
    std::vector<Spot> spots(points.size());
    std::vector<std::array<float, 3>> snapped(points.size());
    tbb::parallel_for(std::size_t(0), points.size(), [&](std::size_t i) {
        const openvdb::Vec3s& p = points[i];
        float z = p.z();
        // Points on the cut face come out of the sampled plane a rounding step off it, and those
        // along its border half a step above it, as an average of the plane and the tube; set on
        // the plane they widen the face the model stands on. Only faces turned downwards come
        // there, so none turns over.
        if (z < kBorderSnap * voxel) {
            z = 0;
        }
        // Adding zero makes -0 the same point as +0.
        snapped[i] = { p.x() + 0.0f, p.y() + 0.0f, z + 0.0f };
        Spot& s = spots[i];
        s.index = std::uint32_t(i);
        for (int k = 0; k < 3; ++k) {
            std::memcpy(&s.bits[std::size_t(k)], &snapped[i][std::size_t(k)], sizeof(float));
        }
    });
    sortInParallel(spots, std::less<>());
    // Each point's first copy, the first of its run, and which points come first.
    std::vector<std::uint32_t> first(points.size());
    std::vector<char> leads(points.size(), 0);
    tbb::parallel_for(std::size_t(0), spots.size(), [&](std::size_t k) {
        if (k > 0 && spots[k].bits == spots[k - 1].bits) {
            return;
        }
        leads[spots[k].index] = 1;
        for (std::size_t j = k; j < spots.size() && spots[j].bits == spots[k].bits; ++j) {
            first[spots[j].index] = spots[k].index;
        }
    });
    spots = {};
    // The points that come first are numbered in the order of the mesher's points.
    std::vector<std::uint32_t> welded(points.size());
    {
        part.vertices = keptInOrder<std::array<float, 3>>(
            points.size(), [&leads](std::size_t i) { return leads[i] != 0; },
            [&](std::size_t i) { return snapped[i]; });
        // Each lead's number: the count of leads before it, part by part.
        constexpr std::size_t kPointsPerPart = std::size_t { 1 } << 14;
        const std::vector<std::uint32_t> leading = fixedPartValues<std::uint32_t>(
            points.size(), kPointsPerPart, [&leads](std::size_t begin, std::size_t end) {
                return std::uint32_t(std::count(leads.begin() + std::ptrdiff_t(begin),
                                                leads.begin() + std::ptrdiff_t(end), 1));
            });
        std::vector<std::uint32_t> before(leading.size() + 1, 0);
        std::partial_sum(leading.begin(), leading.end(), before.begin() + 1);
        forEachFixedPart(points.size(), kPointsPerPart,
                         [&](std::size_t p, std::size_t begin, std::size_t end) {
                             std::uint32_t at = before[p];
                             for (std::size_t i = begin; i < end; ++i) {
                                 if (leads[i]) {
                                     welded[i] = at++;
                                 }
                             }
                         });
        tbb::parallel_for(std::size_t(0), points.size(), [&](std::size_t i) {
            if (!leads[i]) {
                welded[i] = welded[first[i]];
            }
        });
    }
    snapped = {};
    // The mesher's polygons run clockwise seen from outside; each is turned round. Triangles
    // whose corners were welded together are left out.
    const std::size_t fromQuads = raw.triangles.size();
    const std::size_t polygons = fromQuads + 2 * raw.quads.size();
    const auto corners = [&raw, &welded, fromQuads](std::size_t i) -> Triangle {
        std::array<std::uint32_t, 3> c;
        if (i < fromQuads) {
            const openvdb::Vec3I& t = raw.triangles[i];
            c = { t[0], t[1], t[2] };
        } else {
            const openvdb::Vec4I& q = raw.quads[(i - fromQuads) / 2];
            c = (i - fromQuads) % 2 == 0 ? std::array<std::uint32_t, 3> { q[0], q[1], q[2] }
                                         : std::array<std::uint32_t, 3> { q[0], q[2], q[3] };
        }
        return { welded[c[0]], welded[c[2]], welded[c[1]] };
    };
    const auto area
        = [](const Triangle& t) { return t[0] != t[1] && t[1] != t[2] && t[2] != t[0]; };
    std::vector<Triangle> all = keptInOrder<Triangle>(
        polygons, [&](std::size_t i) { return area(corners(i)); }, corners);
    raw = {};
    welded = {};
    std::vector<Triangle> sorted(all.size());
    tbb::parallel_for(std::size_t(0), all.size(),
                      [&](std::size_t i) { sorted[i] = sortedCorners(all[i]); });
    sortInParallel(sorted, std::less<>());
    const auto single = [&sorted](const Triangle& t) {
        const auto [from, to] = std::equal_range(sorted.begin(), sorted.end(), sortedCorners(t));
        return to - from == 1;
    };
    std::vector<char> keep(all.size());
    tbb::parallel_for(std::size_t(0), all.size(), [&](std::size_t i) { keep[i] = single(all[i]); });
    sorted = {};
    part.triangles = keptInOrder<Triangle>(
        all.size(), [&keep](std::size_t i) { return keep[i] != 0; },
        [&all](std::size_t i) { return all[i]; });
    flipFlatTriangles(part);
    return part;
}

Vec3d toVec(const std::array<float, 3>& v)
{
    return { v[0], v[1], v[2] };
}

// The pieces of a mesh, joined across the edges its triangles share, on many threads at once.
// A root is only ever linked below a smaller one, so every piece's root ends as its least
// triangle, whichever thread joins what first.
class Pieces
{
public:
    explicit Pieces(std::size_t n)
        : parent_(n)
    {
        tbb::parallel_for(std::size_t(0), n, [this](std::size_t i) {
            parent_[i].store(std::uint32_t(i), std::memory_order_relaxed);
        });
    }

    std::uint32_t root(std::uint32_t x)
    {
        for (;;) {
            std::uint32_t up = parent_[x].load(std::memory_order_acquire);
            if (up == x) {
                return x;
            }
            const std::uint32_t further = parent_[up].load(std::memory_order_acquire);
            // Halves the path; another thread may have moved it on already.
            if (further != up) {
                parent_[x].compare_exchange_weak(up, further, std::memory_order_acq_rel);
            }
            x = further;
        }
    }

    void join(std::uint32_t a, std::uint32_t b)
    {
        for (;;) {
            a = root(a);
            b = root(b);
            if (a == b) {
                return;
            }
            if (a < b) {
                std::swap(a, b);
            }
            std::uint32_t expected = a;
            if (parent_[a].compare_exchange_strong(expected, b, std::memory_order_acq_rel)) {
                return;
            }
        }
    }

private:
    std::vector<std::atomic<std::uint32_t>> parent_;
};

// Numbers the vertices in the order the triangles first use them, drops those no triangle
// uses, and renumbers the triangles' corners.
void renumberVertices(SolidPart& part)
{
    constexpr std::uint64_t kUnused = UINT64_MAX;
    const std::size_t n = part.triangles.size();
    // Each vertex's first use, as a triangle's number times three plus the corner's.
    std::vector<std::atomic<std::uint64_t>> firstUse(part.vertices.size());
    tbb::parallel_for(std::size_t(0), firstUse.size(), [&](std::size_t v) {
        firstUse[v].store(kUnused, std::memory_order_relaxed);
    });
    tbb::parallel_for(std::size_t(0), n, [&](std::size_t t) {
        for (std::size_t k = 0; k < 3; ++k) {
            std::atomic<std::uint64_t>& use = firstUse[part.triangles[t][k]];
            const std::uint64_t slot = 3 * std::uint64_t(t) + k;
            std::uint64_t seen = use.load(std::memory_order_relaxed);
            while (slot < seen
                   && !use.compare_exchange_weak(seen, slot, std::memory_order_relaxed)) { }
        }
    });
    const auto isFirst = [&](std::size_t t, std::size_t k) {
        return firstUse[part.triangles[t][k]].load(std::memory_order_relaxed)
            == 3 * std::uint64_t(t) + k;
    };
    constexpr std::size_t kTrianglesPerPart = std::size_t { 1 } << 14;
    const std::vector<std::uint32_t> firsts = fixedPartValues<std::uint32_t>(
        n, kTrianglesPerPart, [&](std::size_t begin, std::size_t end) {
            std::uint32_t count = 0;
            for (std::size_t t = begin; t < end; ++t) {
                for (std::size_t k = 0; k < 3; ++k) {
                    count += isFirst(t, k) ? 1 : 0;
                }
            }
            return count;
        });
    std::vector<std::uint32_t> before(firsts.size() + 1, 0);
    std::partial_sum(firsts.begin(), firsts.end(), before.begin() + 1);
    std::vector<std::uint32_t> renumbered(part.vertices.size(), 0);
    std::vector<std::array<float, 3>> vertices(before.back());
    forEachFixedPart(n, kTrianglesPerPart, [&](std::size_t p, std::size_t begin, std::size_t end) {
        std::uint32_t at = before[p];
        for (std::size_t t = begin; t < end; ++t) {
            for (std::size_t k = 0; k < 3; ++k) {
                if (isFirst(t, k)) {
                    const std::uint32_t v = part.triangles[t][k];
                    renumbered[v] = at;
                    vertices[at++] = part.vertices[v];
                }
            }
        }
    });
    tbb::parallel_for(std::size_t(0), n, [&](std::size_t t) {
        for (std::uint32_t& c : part.triangles[t]) {
            c = renumbered[c];
        }
    });
    part.vertices = std::move(vertices);
}

// Keeps only the pieces of the surface that enclose a tube: a shell turned inwards is the wall
// of a sealed hollow and goes, so the hollow becomes solid, and so does a speck far smaller
// than any tube, which the sampling leaves where tubes nearly touch the bottom or each other.
void keepTubePieces(SolidPart& part, double radius, SolidReport& report)
{
    const std::size_t n = part.triangles.size();
    std::vector<KeyedIndex> edges(3 * n);
    tbb::parallel_for(std::size_t(0), n, [&](std::size_t i) {
        const Triangle& t = part.triangles[i];
        for (int k = 0; k < 3; ++k) {
            const std::uint32_t a = t[k], b = t[(k + 1) % 3];
            edges[3 * i + std::size_t(k)]
                = { edgeKey(std::min(a, b), std::max(a, b)), std::uint32_t(i) };
        }
    });
    sortInParallel(edges, std::less<>());
    Pieces pieces(n);
    tbb::parallel_for(std::size_t(1), edges.size(), [&](std::size_t k) {
        if (edges[k].key == edges[k - 1].key) {
            pieces.join(edges[k].index, edges[k - 1].index);
        }
    });
    edges = {};
    std::vector<std::uint32_t> root(n);
    tbb::parallel_for(std::size_t(0), n,
                      [&](std::size_t i) { root[i] = pieces.root(std::uint32_t(i)); });
    // Each piece's volume: summed part by part, the parts' sums added in order.
    constexpr std::size_t kTrianglesPerPart = std::size_t { 1 } << 14;
    using Volumes = std::unordered_map<std::uint32_t, double>;
    const std::vector<Volumes> partVolumes
        = fixedPartValues<Volumes>(n, kTrianglesPerPart, [&](std::size_t begin, std::size_t end) {
              Volumes v;
              for (std::size_t i = begin; i < end; ++i) {
                  const Triangle& t = part.triangles[i];
                  v[root[i]]
                      += toVec(part.vertices[t[0]])
                             .dot(toVec(part.vertices[t[1]]).cross(toVec(part.vertices[t[2]])))
                      / 6;
              }
              return v;
          });
    Volumes volume;
    for (const Volumes& v : partVolumes) {
        for (const auto& [piece, value] : v) {
            volume[piece] += value;
        }
    }
    const double crumb = kCrumbFraction * 4.0 / 3.0 * std::numbers::pi * radius * radius * radius;
    for (const auto& [piece, value] : volume) {
        if (value < crumb) {
            ++(value < 0 ? report.voidsFilled : report.crumbsRemoved);
        }
    }
    part.triangles = keptInOrder<Triangle>(
        n, [&](std::size_t i) { return volume.find(root[i])->second >= crumb; },
        [&part](std::size_t i) { return part.triangles[i]; });
    // The vertices of what went go too.
    renumberVertices(part);
}

// The tubes' axes near a cell, and the nearest tubes of points in it.
class NearTubes
{
public:
    NearTubes(const std::vector<Axis>& all, const Sampling& sampling)
        : all_(all)
        , sampling_(sampling)
    {
    }

    // The axes within distance of some point of cell.
    void take(const TubeIndex& index, const TubeIndex::Cell& cell, double distance)
    {
        axesNear(index, cell, distance, all_, scratch_, axes_);
        distance_ = distance;
    }

    const AxisSet& axes() const { return axes_; }

    // The axes among those taken within reach of p.
    // The axes among those taken within reach of p, and their squared distances from p.
    void within(const Vec3d& p, double reach, AxisSet& near, std::vector<double>& distances)
    {
        axes_.distancesSqr(p, distances_);
        near.clear();
        distances.clear();
        for (std::size_t k = 0; k < distances_.size(); ++k) {
            if (distances_[k] <= reach * reach) {
                near.add(axes_, k);
                distances.push_back(distances_[k]);
            }
        }
    }

    // The same for squared distances from p found already.
    double deviationOf(const Vec3d& p, double slack, const std::vector<double>& distances) const
    {
        double least = INFINITY;
        for (const double d : distances) {
            least = std::min(least, d);
        }
        least = std::sqrt(least);
        if (!(least <= distance_ - slack)) {
            least = leastOfAll(p);
        }
        return std::fabs(std::max(least - sampling_.radius, -p.z()));
    }

    // The distance of p from the ideal solid's surface for a point within the cell taken or as
    // far beside it as slack: exact where the nearest axis among lies within the distance
    // taken less slack, found among all axes otherwise.
    double deviation(const Vec3d& p, double slack, const AxisSet& among)
    {
        among.distancesSqr(p, distances_);
        return deviationOf(p, slack, distances_);
    }

    // The colour of the tube nearest p, the later colour's where several coincide, p within the
    // cell taken.
    std::uint32_t colourAt(const Vec3d& p)
    {
        const double same = kSameTube * sampling_.voxel;
        axes_.distancesSqr(p, distances_);
        double least = INFINITY;
        std::uint32_t colour = 0;
        for (std::size_t k = 0; k < distances_.size(); ++k) {
            const double d = std::sqrt(distances_[k]);
            if (d < least - same) {
                least = d;
                colour = axes_.colour(k);
            } else if (d <= least + same) {
                least = std::min(least, d);
                colour = std::max(colour, axes_.colour(k));
            }
        }
        return least + 2 * same <= distance_ ? colour : colourOfAll(p);
    }

private:
    double leastOfAll(const Vec3d& p) const
    {
        double least = INFINITY;
        for (const Axis& a : all_) {
            least = std::min(least, a.distanceSqr(p));
        }
        return std::sqrt(least);
    }

    std::uint32_t colourOfAll(const Vec3d& p) const
    {
        const double same = kSameTube * sampling_.voxel;
        double least = INFINITY;
        std::uint32_t colour = 0;
        for (const Axis& a : all_) {
            const double d = std::sqrt(a.distanceSqr(p));
            if (d < least - same) {
                least = d;
                colour = a.colour;
            } else if (d <= least + same) {
                least = std::min(least, d);
                colour = std::max(colour, a.colour);
            }
        }
        return colour;
    }

    const std::vector<Axis>& all_;
    const Sampling& sampling_;
    std::vector<std::uint32_t> scratch_;
    AxisSet axes_;
    std::vector<double> distances_;
    double distance_ = 0;
};

// Rounds of moving a vertex onto the ideal surface; at an edge of the bottom or a seam between
// tubes each round halves the distance or better.
constexpr int kSettleRounds = 6;
// A round that moves a vertex by less than this part of a step ends its settling.
constexpr double kSettled = 1e-4;
// The least part of its area, seen along its old normal, that a facet must keep when its corners
// settle.
constexpr double kLeastKeptArea = 0.05;
// Heights, as a part of the radius, that count as lying on the bottom after settling.
constexpr double kOnTheBottom = 1e-3;
// Height, in sampling steps, below which a vertex next to the bottom belongs to its edge.
constexpr double kRimHeight = 2;
// The farthest, in sampling steps, a vertex is moved to settle; the mesher's vertices lie
// within a cell of the surface, and an edge of the bottom a little more.
constexpr double kMostSettle = 2;

// The vertex moved onto the ideal solid's surface: onto the nearest tube, or onto the bottom
// where that is nearer, by turns, so that a vertex at the bottom's edge comes to lie on it. The
// mesher places vertices inside their cells and rounds every edge by up to a step; set on the
// surface, facets keep to it within the curve of a tube across one facet.
// atP: the squared distances of p from the axes near; scratch: room for those of the points p
// moves to.
Vec3d settled(Vec3d p, bool nextToBottom, const AxisSet& near, const Sampling& sampling,
              const std::vector<double>& atP, std::vector<double>& scratch)
{
    const double radius = sampling.radius;
    // On the bottom already, or a corner of a facet that reaches down to it from just above:
    // such a vertex goes onto the edge where the bottom meets the tube, so that the face the
    // model stands on keeps its whole width and the edge stays sharp. Other vertices on the
    // bottom stay where they are.
    const bool onBottom = p.z() == 0 || (nextToBottom && p.z() < kRimHeight * sampling.voxel);
    for (int round = 0; round < kSettleRounds; ++round) {
        const Vec3d before = p;
        if (round > 0) {
            near.distancesSqr(p, scratch);
        }
        const std::vector<double>& distances = round > 0 ? scratch : atP;
        double least = INFINITY;
        std::size_t nearest = near.size();
        for (std::size_t k = 0; k < distances.size(); ++k) {
            if (distances[k] < least) {
                least = distances[k];
                nearest = k;
            }
        }
        least = std::sqrt(least);
        if (nearest == near.size() || (onBottom && least - radius < -sampling.voxel)) {
            return p;
        }
        if (onBottom || least - radius >= -p.z()) {
            const Vec3d axis = near.foot(nearest, p);
            if (least > 0) {
                p = axis + (p - axis) * (radius / least);
            }
        }
        if (onBottom || least - radius < -p.z()) {
            p.z() = 0;
        }
        if ((p - before).lengthSqr() < kSettled * kSettled * sampling.voxel * sampling.voxel) {
            break;
        }
    }
    // A vertex of the bottom's edge ends a hair above the bottom or below it; it belongs on it.
    if (p.z() < kOnTheBottom * radius) {
        p.z() = 0;
    }
    return p;
}

Vec3d normalOf(const std::vector<std::array<float, 3>>& v, const Triangle& t)
{
    const Vec3d a = toVec(v[t[0]]), b = toVec(v[t[1]]), c = toVec(v[t[2]]);
    return (b - a).cross(c - a);
}

std::vector<Vec3d> pointsOf(const std::vector<std::array<float, 3>>& vertices)
{
    std::vector<Vec3d> points(vertices.size());
    tbb::parallel_for(std::size_t(0), vertices.size(),
                      [&](std::size_t i) { points[i] = toVec(vertices[i]); });
    return points;
}

// The facets at each vertex of a mesh, in no particular order.
class Incidence
{
public:
    explicit Incidence(const SolidPart& part)
        : start_(part.vertices.size() + 1, 0)
    {
        std::vector<std::atomic<std::uint32_t>> count(part.vertices.size());
        tbb::parallel_for(std::size_t(0), part.triangles.size(), [&](std::size_t i) {
            for (const std::uint32_t c : part.triangles[i]) {
                count[c].fetch_add(1, std::memory_order_relaxed);
            }
        });
        for (std::size_t v = 0; v < count.size(); ++v) {
            start_[v + 1] = start_[v] + count[v].load(std::memory_order_relaxed);
        }
        tbb::parallel_for(std::size_t(0), count.size(), [&](std::size_t v) {
            count[v].store(start_[v], std::memory_order_relaxed);
        });
        facets_.resize(start_.back());
        tbb::parallel_for(std::size_t(0), part.triangles.size(), [&](std::size_t i) {
            for (const std::uint32_t c : part.triangles[i]) {
                facets_[count[c].fetch_add(1, std::memory_order_relaxed)] = std::uint32_t(i);
            }
        });
    }

    const std::uint32_t* begin(std::uint32_t v) const { return facets_.data() + start_[v]; }
    const std::uint32_t* end(std::uint32_t v) const { return facets_.data() + start_[v + 1]; }

private:
    std::vector<std::uint32_t> start_;
    std::vector<std::uint32_t> facets_;
};

// Every vertex set on the ideal surface, but not where a facet would turn over or a vertex move
// farther than kMostSettle.
void settleOnTubes(SolidPart& part, const std::vector<Axis>& axes, const TubeIndex& index,
                   const Sampling& sampling, SolidReport& report)
{
    std::vector<std::array<float, 3>> moved(part.vertices);
    // Each vertex's distance from the ideal surface where it was and where it moved.
    std::vector<std::array<float, 2>> deviation(part.vertices.size());
    std::vector<char> nextToBottom(part.vertices.size(), 0);
    const auto onBottom = [&part](std::size_t i) {
        const Triangle& t = part.triangles[i];
        return part.vertices[t[0]][2] == 0 || part.vertices[t[1]][2] == 0
            || part.vertices[t[2]][2] == 0;
    };
    for (const std::uint32_t i : keptInOrder<std::uint32_t>(
             part.triangles.size(), onBottom, [](std::size_t i) { return std::uint32_t(i); })) {
        for (const std::uint32_t c : part.triangles[i]) {
            nextToBottom[c] = 1;
        }
    }
    // A vertex moves by a few steps at most: the tubes that matter are those near it at first.
    const double most = kMostSettle * sampling.voxel;
    const double reach = sampling.radius + most + sampling.voxel;
    const std::vector<Vec3d> points = pointsOf(part.vertices);
    forEachCell(
        points, index,
        [&](const TubeIndex::Cell& cell, const std::uint32_t* first, const std::uint32_t* last) {
            NearTubes tubes(axes, sampling);
            tubes.take(index, cell, reach);
            AxisSet near;
            std::vector<double> atP, scratch;
            for (const std::uint32_t* i = first; i != last; ++i) {
                const Vec3d& p = points[*i];
                tubes.within(p, reach, near, atP);
                const Vec3d q = settled(p, nextToBottom[*i] != 0, near, sampling, atP, scratch);
                const float there = float(tubes.deviationOf(p, 0, atP));
                deviation[*i] = { there, there };
                const double by = (q - p).length();
                if (by <= most) {
                    moved[*i] = { float(q.x()), float(q.y()), float(q.z()) };
                    deviation[*i][1] = float(tubes.deviation(toVec(moved[*i]), by + 1e-6, near));
                }
            }
        });
    // A facet that would turn over, or shrink to a sliver (three corners along the bottom's
    // straight edge), keeps its corners where the mesher put them; putting them back can spoil
    // a neighbour, so this goes round until nothing changes.
    // Each round looks at the facets in order, as one loop over all would, but only at those
    // that turn over as the round begins, found in parallel, and at those a corner put back in
    // the round touches after their own.
    const auto turnsOver = [&](std::size_t i) {
        const Triangle& t = part.triangles[i];
        return !(normalOf(moved, t).dot(normalOf(part.vertices, t))
                 > kLeastKeptArea * normalOf(part.vertices, t).lengthSqr());
    };
    const Incidence facetsAt(part);
    for (bool changed = true; changed;) {
        changed = false;
        std::priority_queue<std::uint32_t, std::vector<std::uint32_t>, std::greater<>> next(
            std::greater<> {},
            keptInOrder<std::uint32_t>(part.triangles.size(), turnsOver,
                                       [](std::size_t i) { return std::uint32_t(i); }));
        for (std::uint64_t last = UINT64_MAX; !next.empty();) {
            const std::uint32_t i = next.top();
            next.pop();
            if (i == last || !turnsOver(i)) {
                continue;
            }
            last = i;
            for (const std::uint32_t c : part.triangles[i]) {
                if (moved[c] == part.vertices[c]) {
                    continue;
                }
                changed = true;
                moved[c] = part.vertices[c];
                for (const std::uint32_t* f = facetsAt.begin(c); f != facetsAt.end(c); ++f) {
                    if (*f > i) {
                        next.push(*f);
                    }
                }
            }
        }
    }
    const std::vector<float> worst = fixedPartValues<float>(
        moved.size(), std::size_t { 1 } << 14, [&](std::size_t begin, std::size_t end) {
            float m = 0;
            for (std::size_t i = begin; i < end; ++i) {
                m = std::max(m, deviation[i][moved[i] == part.vertices[i] ? 0 : 1]);
            }
            return m;
        });
    for (const float w : worst) {
        report.deviation = std::max<double>(report.deviation, w);
    }
    part.vertices = std::move(moved);
}

// Colours the facets and measures how far their centres keep from the ideal solid; the vertices
// were measured as they settled.
void measureAndColour(SolidPart& part, const std::vector<Axis>& axes, const TubeIndex& index,
                      const Sampling& sampling, bool colours, SolidReport& report)
{
    if (colours) {
        part.triangleColours.assign(part.triangles.size(), 0);
    }
    std::vector<Vec3d> centres(part.triangles.size());
    tbb::parallel_for(std::size_t(0), part.triangles.size(), [&](std::size_t i) {
        const Triangle& t = part.triangles[i];
        centres[i]
            = (toVec(part.vertices[t[0]]) + toVec(part.vertices[t[1]]) + toVec(part.vertices[t[2]]))
            / 3;
    });
    const double reach = sampling.radius + kNearSurface * sampling.voxel;
    std::mutex worst;
    forEachCell(
        centres, index,
        [&](const TubeIndex::Cell& cell, const std::uint32_t* first, const std::uint32_t* last) {
            NearTubes tubes(axes, sampling);
            tubes.take(index, cell, reach);
            double deviation = 0;
            for (const std::uint32_t* i = first; i != last; ++i) {
                deviation = std::max(deviation, tubes.deviation(centres[*i], 0, tubes.axes()));
                if (colours) {
                    part.triangleColours[*i] = tubes.colourAt(centres[*i]);
                }
            }
            const std::lock_guard<std::mutex> lock(worst);
            report.deviation = std::max(report.deviation, deviation);
        });
}

// The tubes' axes in millimetres on the bed: turned, scaled, the box centred on x = y = 0 and the
// cut at z = 0; each with its colour's rank in order of first use.
std::vector<Segment> segmentsOnTheBed(const std::vector<tvektor>& points,
                                      const std::vector<PrintStroke>& strokes,
                                      const ModelLayout& layout, const SolidShape& shape,
                                      std::vector<TColor>& colours)
{
    const double cut = layout.low[2] - shape.radius + shape.cut;
    const Vec3d offset(-(layout.low[0] + layout.high[0]) / 2, -(layout.low[1] + layout.high[1]) / 2,
                       -cut);
    const auto place = [&](const tvektor& p) {
        const tvektor q = rotate(layout.rotation, p);
        return Vec3d(q.x, q.y, q.z) * layout.scale + offset;
    };
    // Each stroke's colour rank and where its segments begin, then the segments side by side.
    std::unordered_map<TColor, std::uint32_t> rank;
    std::vector<std::uint32_t> strokeRank(strokes.size(), 0);
    std::vector<std::size_t> firstSegment(strokes.size() + 1, 0);
    for (std::size_t k = 0; k < strokes.size(); ++k) {
        const PrintStroke& stroke = strokes[k];
        firstSegment[k + 1] = firstSegment[k] + (stroke.count < 2 ? 0 : stroke.count - 1);
        if (stroke.count < 2) {
            continue;
        }
        if (k > 0 && !colours.empty() && stroke.colour == colours[strokeRank[k - 1]]) {
            strokeRank[k] = strokeRank[k - 1];
            continue;
        }
        const auto [at, added] = rank.try_emplace(stroke.colour, std::uint32_t(colours.size()));
        if (added) {
            colours.push_back(stroke.colour);
        }
        strokeRank[k] = at->second;
    }
    std::vector<Segment> segments(firstSegment.back());
    tbb::parallel_for(std::size_t(0), strokes.size(), [&](std::size_t k) {
        const PrintStroke& stroke = strokes[k];
        for (std::uint32_t i = 1; i < stroke.count; ++i) {
            segments[firstSegment[k] + i - 1] = { place(points[stroke.first + i - 1]),
                                                  place(points[stroke.first + i]), strokeRank[k] };
        }
    });
    return segments;
}

} // namespace

double fineVoxel(double radius)
{
    return radius / 10;
}

SolidPart buildSolid(const std::vector<tvektor>& points, const std::vector<PrintStroke>& strokes,
                     const ModelLayout& layout, const SolidShape& shape, bool colours,
                     SolidReport* report, const SolidControl* control)
{
    static std::once_flag initialised;
    std::call_once(initialised, [] { openvdb::initialize(); });
    SolidReport own;
    SolidReport& result = report != nullptr ? *report : own;
    result = {};
    const Progress progress(control);

    std::vector<TColor> palette;
    // Seams are marked always; whether they are followed is decided once the level set's size is
    // known.
    const Sampling sampling { shape.voxel, shape.radius, float(kHalfWidth * shape.voxel), true };

    // Threads that cannot start under a limit of address space are never asked for; every
    // exception of a worker, std::bad_alloc among them, comes back here.
    SolidPart part;
    withinWorkerBudget(kSolidWorkBytes, [&] {
        const std::vector<Segment> segments
            = segmentsOnTheBed(points, strokes, layout, shape, palette);
        // The level set's room, before any tree exists.
        requireAddressSpace(kSolidStartBytes);
        const BlockIndex index(segments, shape.voxel, shape.radius + sampling.background);
        checkCancel(control);
        openvdb::BoolTree::Ptr seams = std::make_shared<openvdb::BoolTree>(false);
        openvdb::FloatGrid::Ptr grid
            = unionOf(segments, index, sampling, control, progress, *seams);
        checkCancel(control);
        // The mesher's tables for every leaf of the level set; OpenVDB cannot be left by an
        // exception while its trees live without ending the process, so the room is made sure
        // of first.
        // Seams are followed in a level set small enough that the facets they add keep its mesh
        // within what the largest level set's takes.
        const bool followSeams = grid->tree().leafCount() <= kSeamLeaves;
        if (!followSeams) {
            seams.reset();
        }
        requireAddressSpace(grid->tree().leafCount() * kMeshBytesPerLeaf
                                * (followSeams ? kSeamMeshGrowth : 1)
                            + kSolidWorkBytes / 4);
        part = meshOf(meshAndRelease(grid, seams), shape.voxel);
        progress.at(85);
        checkCancel(control);
        keepTubePieces(part, shape.radius, result);
        std::vector<Axis> axes;
        axes.reserve(segments.size());
        for (const Segment& s : segments) {
            axes.emplace_back(s);
        }
        const TubeIndex tubes(segments,
                              kTubeCell * (shape.radius + (kMostSettle + 1) * shape.voxel));
        settleOnTubes(part, axes, tubes, sampling, result);
        measureAndColour(part, axes, tubes, sampling, colours, result);
        progress.at(100);
    });
    if (colours) {
        part.colours = std::move(palette);
    }
    return part;
}
