// The only file that sees OpenVDB: its headers are heavy.
#include "writers/PrintSolid.h"

#include <openvdb/openvdb.h>
#include <openvdb/tools/Composite.h>
#include <openvdb/tools/Prune.h>
#include <openvdb/tools/VolumeToMesh.h>
#include <tbb/global_control.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <thread>
#include <unordered_map>

namespace {

// Voxels on each side of the surface that hold distances; fewer break the meshing.
constexpr double kHalfWidth = 3;
// Lets the mesher merge cells where the surface is flat, so the bottom and long straight tubes
// take few triangles; at a tenth of the radius per voxel this keeps the surface within 0.05 mm
// of the ideal tubes of a 2 mm tube.
constexpr double kAdaptivity = 0.1;

// OpenVDB's parallel steps start one thread per core, each with its own stack; on a machine of
// many cores under a limit of address space that alone can fail the thread start, which TBB
// does not survive. A few threads do the meshing nearly as fast.
constexpr std::size_t kMaxSolidThreads = 4;

// How far above the cut, in sampling steps, a point is set on the cut plane.
constexpr double kBorderSnap = 0.5;

using Triangle = std::array<std::uint32_t, 3>;

struct PointHash
{
    std::size_t operator()(const std::array<float, 3>& p) const
    {
        std::size_t h = 0;
        for (const float f : p) {
            h = h * 1000003u ^ std::hash<float>()(f);
        }
        return h;
    }
};

std::array<std::uint32_t, 3> sortedCorners(std::array<std::uint32_t, 3> t)
{
    std::sort(t.begin(), t.end());
    return t;
}

struct Segment
{
    openvdb::Vec3d a, b;
};

// Writes one tube (a segment with round ends) into the level set as the union with what is
// there: each voxel keeps the least distance; voxels deeper inside than the band are marked
// inside without a value of their own.
void addCapsule(openvdb::FloatGrid::Accessor& acc, const Segment& s, double radius, double voxel,
                float background)
{
    const openvdb::Vec3d ab = s.b - s.a;
    const double abLength2 = ab.lengthSqr();
    const double reach = radius + background;
    const openvdb::Vec3d low = openvdb::math::minComponent(s.a, s.b) - openvdb::Vec3d(reach);
    const openvdb::Vec3d high = openvdb::math::maxComponent(s.a, s.b) + openvdb::Vec3d(reach);
    const openvdb::Coord from(int(std::floor(low.x() / voxel)), int(std::floor(low.y() / voxel)),
                              int(std::floor(low.z() / voxel)));
    const openvdb::Coord to(int(std::ceil(high.x() / voxel)), int(std::ceil(high.y() / voxel)),
                            int(std::ceil(high.z() / voxel)));
    openvdb::Coord ijk;
    for (ijk.x() = from.x(); ijk.x() <= to.x(); ++ijk.x()) {
        for (ijk.y() = from.y(); ijk.y() <= to.y(); ++ijk.y()) {
            for (ijk.z() = from.z(); ijk.z() <= to.z(); ++ijk.z()) {
                const openvdb::Vec3d p(ijk.x() * voxel, ijk.y() * voxel, ijk.z() * voxel);
                const openvdb::Vec3d ap = p - s.a;
                double t = abLength2 > 0 ? ap.dot(ab) / abLength2 : 0;
                t = std::clamp(t, 0.0, 1.0);
                const double d = (ap - ab * t).length() - radius;
                if (d >= background) {
                    continue;
                }
                const float value = float(std::max(d, double(-background)));
                if (value >= acc.getValue(ijk)) {
                    continue;
                }
                if (value <= -background) {
                    acc.setValueOff(ijk, -background);
                } else {
                    acc.setValueOn(ijk, value);
                }
            }
        }
    }
}

// Everything below the plane z = cut becomes outside: the distance is the larger of the tubes'
// and the plane's.
void cutBelow(openvdb::FloatGrid& grid, double cut, double voxel, float background)
{
    for (auto leaf = grid.tree().beginLeaf(); leaf; ++leaf) {
        for (openvdb::Index n = 0; n < openvdb::FloatTree::LeafNodeType::SIZE; ++n) {
            const openvdb::Coord ijk = leaf->offsetToGlobalCoord(n);
            const float plane = float(cut - ijk.z() * voxel);
            const float value = leaf->getValue(n);
            if (!(plane > value)) {
                continue;
            }
            if (plane >= background) {
                leaf->setValueOff(n, background);
            } else {
                leaf->setValueOn(n, plane);
            }
        }
    }
    openvdb::tools::pruneLevelSet(grid.tree());
}

openvdb::Vec3d toVdb(const tvektor& v)
{
    return { v.x, v.y, v.z };
}

openvdb::FloatGrid::Ptr unionOf(const std::vector<Segment>& segments, const SolidShape& shape)
{
    const float background = float(kHalfWidth * shape.voxel);
    openvdb::FloatGrid::Ptr grid = openvdb::FloatGrid::create(background);
    grid->setTransform(openvdb::math::Transform::createLinearTransform(shape.voxel));
    grid->setGridClass(openvdb::GRID_LEVEL_SET);
    openvdb::FloatGrid::Accessor acc = grid->getAccessor();
    for (const Segment& s : segments) {
        addCapsule(acc, s, shape.radius, shape.voxel, background);
    }
    return grid;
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
    std::array<openvdb::Vec3d, 3> p;
    for (int k = 0; k < 3; ++k) {
        const auto& v = part.vertices[t[k]];
        p[k] = openvdb::Vec3d(v[0], v[1], v[2]);
    }
    if ((p[1] - p[0]).cross(p[2] - p[0]).lengthSqr() != 0) {
        return -1;
    }
    for (int k = 0; k < 3; ++k) {
        const openvdb::Vec3d& m = p[k];
        const openvdb::Vec3d& a = p[(k + 1) % 3];
        const openvdb::Vec3d& b = p[(k + 2) % 3];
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
    std::vector<std::size_t> flat;
    for (std::size_t i = 0; i < part.triangles.size(); ++i) {
        if (cornerOnOppositeEdge(part, part.triangles[i]) >= 0) {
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
RawMesh meshAndRelease(openvdb::FloatGrid::Ptr& grid)
{
    RawMesh raw;
    openvdb::tools::volumeToMesh(*grid, raw.points, raw.triangles, raw.quads, 0.0, kAdaptivity);
    grid.reset();
    return raw;
}

SolidPart meshOf(RawMesh raw, TColor colour, const openvdb::Vec3d& offset, double cut, double voxel)
{
    const std::vector<openvdb::Vec3s>& points = raw.points;
    SolidPart part;
    part.colour = colour;
    part.vertices.reserve(points.size());
    // The mesher can place two of its points on one spot, and merged cells can leave two
    // triangles back to back; both are taken out so that every edge joins exactly two triangles.
    std::unordered_map<std::array<float, 3>, std::uint32_t, PointHash> index;
    std::vector<std::uint32_t> welded(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        const openvdb::Vec3s& p = points[i];
        double z = p.z();
        // Points on the cut face come out of the sampled plane a rounding step off it, and those
        // along its border half a step above it, as an average of the plane and the tube; set on
        // the plane they widen the face the model stands on. Only faces turned downwards come
        // there, so none turns over.
        if (z - cut < kBorderSnap * voxel) {
            z = cut;
        }
        const std::array<float, 3> v { float(p.x() + offset.x()), float(p.y() + offset.y()),
                                       float(z + offset.z()) };
        const auto [at, added] = index.try_emplace(v, std::uint32_t(part.vertices.size()));
        if (added) {
            part.vertices.push_back(v);
        }
        welded[i] = at->second;
    }
    std::vector<std::array<std::uint32_t, 3>> all;
    all.reserve(raw.triangles.size() + 2 * raw.quads.size());
    // The mesher's polygons run clockwise seen from outside; each is turned round.
    const auto add = [&all, &welded](std::uint32_t a, std::uint32_t b, std::uint32_t c) {
        a = welded[a];
        b = welded[b];
        c = welded[c];
        if (a != b && b != c && c != a) {
            all.push_back({ a, c, b });
        }
    };
    for (const openvdb::Vec3I& t : raw.triangles) {
        add(t[0], t[1], t[2]);
    }
    for (const openvdb::Vec4I& q : raw.quads) {
        add(q[0], q[1], q[2]);
        add(q[0], q[2], q[3]);
    }
    raw = {};
    welded = {};
    index = {};
    std::vector<Triangle> corners;
    corners.reserve(all.size());
    for (const Triangle& t : all) {
        corners.push_back(sortedCorners(t));
    }
    std::sort(corners.begin(), corners.end());
    const auto single = [&corners](const Triangle& t) {
        const auto [from, to] = std::equal_range(corners.begin(), corners.end(), sortedCorners(t));
        return to - from == 1;
    };
    part.triangles.reserve(all.size());
    for (const Triangle& t : all) {
        if (single(t)) {
            part.triangles.push_back(t);
        }
    }
    flipFlatTriangles(part);
    return part;
}

} // namespace

double fineVoxel(double radius)
{
    return radius / 10;
}

std::vector<SolidPart> buildSolid(const std::vector<tvektor>& points,
                                  const std::vector<PrintStroke>& strokes,
                                  const ModelLayout& layout, const SolidShape& shape, bool byColour)
{
    static std::once_flag initialised;
    std::call_once(initialised, [] { openvdb::initialize(); });
    const tbb::global_control threads(
        tbb::global_control::max_allowed_parallelism,
        std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, kMaxSolidThreads));

    // The segments in millimetres, grouped by colour in order of first use.
    std::vector<TColor> colours;
    std::vector<std::vector<Segment>> groups;
    for (const PrintStroke& stroke : strokes) {
        std::size_t group = 0;
        if (byColour) {
            group = std::find(colours.begin(), colours.end(), stroke.colour) - colours.begin();
        }
        if (group == colours.size()) {
            colours.push_back(stroke.colour);
            groups.emplace_back();
        }
        for (std::uint32_t i = 1; i < stroke.count; ++i) {
            const openvdb::Vec3d a
                = toVdb(rotate(layout.rotation, points[stroke.first + i - 1])) * layout.scale;
            const openvdb::Vec3d b
                = toVdb(rotate(layout.rotation, points[stroke.first + i])) * layout.scale;
            groups[group].push_back({ a, b });
        }
    }
    const double cut = layout.low[2] - shape.radius + shape.cut;
    const openvdb::Vec3d offset(-(layout.low[0] + layout.high[0]) / 2,
                                -(layout.low[1] + layout.high[1]) / 2, -cut);
    const float background = float(kHalfWidth * shape.voxel);
    std::vector<openvdb::FloatGrid::Ptr> grids;
    for (auto& group : groups) {
        grids.push_back(unionOf(group, shape));
        group = {};
        cutBelow(*grids.back(), cut, shape.voxel, background);
    }
    // A later colour drawn over an earlier one takes the place it covers.
    for (std::size_t i = 0; i + 1 < grids.size(); ++i) {
        for (std::size_t j = i + 1; j < grids.size(); ++j) {
            openvdb::FloatGrid::Ptr later = grids[j]->deepCopy();
            openvdb::tools::csgDifference(*grids[i], *later);
        }
    }
    std::vector<SolidPart> parts;
    for (std::size_t i = 0; i < grids.size(); ++i) {
        parts.push_back(meshOf(meshAndRelease(grids[i]), colours[i], offset, cut, shape.voxel));
    }
    return parts;
}
