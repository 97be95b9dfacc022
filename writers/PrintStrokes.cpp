#include "writers/PrintStrokes.h"

#include "writers/FixedParts.h"
#include "writers/ParallelSort.h"

#include <tbb/parallel_for.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <unordered_map>

namespace {

// Dropped points checked at most; a longer straight run keeps a corner point now and then.
constexpr std::size_t kMaxDropped = 32;

// Finished segments remembered to find repeats; a power of two.
constexpr std::size_t kRecentSegments = 4096;
// The grid, in turtle units, on which repeated segments are recognised: far below a
// thousandth of a millimetre at any scale a model can have, far above the rounding of turns.
constexpr double kRepeatGrid = 1e-6;

// Segments on one line are merged when both ends of each lie this close to it, in turtle units.
constexpr double kLineTolerance = 1e-6;
// The cells in which segments are looked for on a common line: their direction's components and
// the foot of the line seen from the origin. A line that falls on a cell's border is merged in
// two halves; nothing else is lost.
constexpr double kDirectionCell = 1e-5;
constexpr double kFootCell = 1e-3;
// Lines tried in one cell before its remaining segments are kept as they are.
constexpr int kLinesPerCell = 8;

bool samePoint(const tvektor& a, const tvektor& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

bool withinModel(const tvektor& v)
{
    // Written so that NaN fails as well.
    return std::fabs(v.x) <= kMaxModelCoordinate && std::fabs(v.y) <= kMaxModelCoordinate
        && std::fabs(v.z) <= kMaxModelCoordinate;
}

tvektor minus(const tvektor& a, const tvektor& b)
{
    return { a.x - b.x, a.y - b.y, a.z - b.z };
}

double dot(const tvektor& a, const tvektor& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

tvektor along(const tvektor& o, const tvektor& u, double t)
{
    return { o.x + t * u.x, o.y + t * u.y, o.z + t * u.z };
}

// The distance of p from the segment a-b, which has length above zero.
double distanceToSegment(const tvektor& p, const tvektor& a, const tvektor& b)
{
    const double dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
    const double px = p.x - a.x, py = p.y - a.y, pz = p.z - a.z;
    // Where p projects onto a-b, 0 at a and 1 at b; the clamp measures points beyond an end to
    // that end.
    double t = (px * dx + py * dy + pz * dz) / (dx * dx + dy * dy + dz * dz);
    t = std::fmax(0.0, std::fmin(1.0, t));
    const double ex = px - t * dx, ey = py - t * dy, ez = pz - t * dz;
    return std::sqrt(ex * ex + ey * ey + ez * ez);
}

// A line through a segment: its unit direction, turned so that its largest component is
// positive, and its foot, the point nearest the origin.
struct Line
{
    tvektor u;
    tvektor foot;
};

Line lineOf(const tvektor& a, const tvektor& b)
{
    tvektor d = minus(b, a);
    const double n = std::sqrt(dot(d, d));
    d = { d.x / n, d.y / n, d.z / n };
    const double largest = std::fabs(d.x) >= std::fabs(d.y)
        ? (std::fabs(d.x) >= std::fabs(d.z) ? d.x : d.z)
        : (std::fabs(d.y) >= std::fabs(d.z) ? d.y : d.z);
    if (largest < 0) {
        d = { -d.x, -d.y, -d.z };
    }
    return { d, along(a, d, -dot(a, d)) };
}

double distanceToLine(const tvektor& p, const Line& line)
{
    const tvektor q = minus(p, line.foot);
    const tvektor off = minus(q, along({ 0, 0, 0 }, line.u, dot(q, line.u)));
    return std::sqrt(dot(off, off));
}

std::uint64_t mix(std::uint64_t h, std::int64_t v)
{
    h ^= static_cast<std::uint64_t>(v) + 0x9E3779B97F4A7C15u + (h << 6) + (h >> 2);
    return h;
}

std::int64_t cell(double v, double size)
{
    return static_cast<std::int64_t>(std::floor(v / size));
}

// Strokes, and entries of segments, that one task takes at a time.
constexpr std::size_t kStrokesPerPart = 4096;
constexpr std::size_t kEntriesPerPart = 2048;
// The rank of segments too short to have a line of their own: after every colour's.
constexpr std::uint32_t kTinyRank = UINT32_MAX;

// A segment by the cell of its line and its colour's rank.
struct Entry
{
    std::uint64_t cell;
    std::uint32_t rank;
    std::uint32_t first; // the segment's first point
};

bool sameCell(const Entry& a, const Entry& b)
{
    return a.rank == b.rank && a.cell == b.cell;
}

Entry entryOf(const tvektor& a, const tvektor& b, std::uint32_t rank, std::uint32_t first)
{
    const tvektor d = minus(b, a);
    if (!(std::sqrt(dot(d, d)) > kLineTolerance)) {
        return { 0, kTinyRank, first }; // kept as it is
    }
    const Line line = lineOf(a, b);
    std::uint64_t h = 0;
    for (const double v : { line.u.x, line.u.y, line.u.z }) {
        h = mix(h, cell(v, kDirectionCell));
    }
    for (const double v : { line.foot.x, line.foot.y, line.foot.z }) {
        h = mix(h, cell(v, kFootCell));
    }
    return { h, rank, first };
}

struct MergedSpan
{
    tvektor a, b;
    TColor colour;
};

// The segments of one cell (open, by their first points) merged line by line into spans; what
// lies on none of the lines tried is kept as it is.
void mergeCell(const std::vector<tvektor>& points, TColor colour, std::vector<std::uint32_t>& open,
               std::vector<std::uint32_t>& rest, std::vector<std::pair<double, double>>& spans,
               std::vector<MergedSpan>& out)
{
    for (int round = 0; round < kLinesPerCell && !open.empty(); ++round) {
        const Line line = lineOf(points[open[0]], points[open[0] + 1]);
        spans.clear();
        rest.clear();
        for (const std::uint32_t i : open) {
            const tvektor& a = points[i];
            const tvektor& b = points[i + 1];
            if (distanceToLine(a, line) > kLineTolerance
                || distanceToLine(b, line) > kLineTolerance) {
                rest.push_back(i);
                continue;
            }
            const double ta = dot(minus(a, line.foot), line.u);
            const double tb = dot(minus(b, line.foot), line.u);
            spans.emplace_back(std::min(ta, tb), std::max(ta, tb));
        }
        std::sort(spans.begin(), spans.end());
        for (std::size_t k = 0; k < spans.size();) {
            const double low = spans[k].first;
            double high = spans[k].second;
            for (++k; k < spans.size() && spans[k].first <= high + kLineTolerance; ++k) {
                high = std::max(high, spans[k].second);
            }
            out.push_back(
                { along(line.foot, line.u, low), along(line.foot, line.u, high), colour });
        }
        open.swap(rest);
    }
    for (const std::uint32_t i : open) {
        out.push_back({ points[i], points[i + 1], colour });
    }
}

} // namespace

void PrintStrokes::moved(const TurtleMove& m)
{
    if (m.penDown) {
        move(m.from, m.to, m.colour);
    }
}

PrintStrokes::SegmentKey PrintStrokes::keyOf(const tvektor& a, const tvektor& b, TColor colour)
{
    const auto grid
        = [](double v) { return static_cast<std::int64_t>(std::llround(v / kRepeatGrid)); };
    std::array<std::int64_t, 3> p { grid(a.x), grid(a.y), grid(a.z) };
    std::array<std::int64_t, 3> q { grid(b.x), grid(b.y), grid(b.z) };
    if (q < p) {
        std::swap(p, q);
    }
    return { p[0], p[1], p[2], q[0], q[1], q[2], static_cast<std::int64_t>(colour) };
}

bool PrintStrokes::seenRecently(const tvektor& a, const tvektor& b, TColor colour)
{
    if (recent_.empty()) {
        // An impossible key: colours have 32 bits.
        recent_.assign(kRecentSegments, SegmentKey { 0, 0, 0, 0, 0, 0, -1 });
    }
    const SegmentKey key = keyOf(a, b, colour);
    std::uint64_t h = 0;
    for (const std::int64_t v : key) {
        h = mix(h, v);
    }
    SegmentKey& slot = recent_[h & (kRecentSegments - 1)];
    if (slot == key) {
        return true;
    }
    slot = key;
    return false;
}

void PrintStrokes::finishLastSegment()
{
    if (lastFinished_) {
        return;
    }
    lastFinished_ = true;
    const PrintStroke& s = strokes_.back();
    last_ = { points_[s.first + s.count - 2], points_[s.first + s.count - 1] };
    lastColour_ = s.colour;
    hasLast_ = true;
    seenRecently(last_[0], last_[1], s.colour);
}

bool PrintStrokes::repeatsLast(const tvektor& a, const tvektor& b, TColor colour) const
{
    return hasLast_ && colour == lastColour_
        && ((samePoint(a, last_[0]) && samePoint(b, last_[1]))
            || (samePoint(a, last_[1]) && samePoint(b, last_[0])));
}

void PrintStrokes::move(const tvektor& from, const tvektor& to, TColor colour)
{
    if (!withinModel(from) || !withinModel(to)) {
        ++leftOut_;
        finishLastSegment();
        if (!strokes_.empty()) {
            dropped_.clear();
            strokes_.push_back({ static_cast<std::uint32_t>(points_.size()), 0, colour });
        }
        return;
    }
    if (samePoint(from, to)) {
        return; // a zero-length move neither draws nor breaks a run
    }
    const bool continues = !strokes_.empty() && strokes_.back().count > 0
        && strokes_.back().colour == colour && samePoint(points_.back(), from);
    if (continues && !lastFinished_ && extendsStraight(to)) {
        dropped_.push_back(points_.back());
        points_.back() = to;
        return;
    }
    finishLastSegment();
    if (repeatsLast(from, to, colour)) {
        return;
    }
    // Checked without noting it: the new segment may still grow straight on.
    const SegmentKey key = keyOf(from, to, colour);
    if (!recent_.empty()) {
        std::uint64_t h = 0;
        for (const std::int64_t v : key) {
            h = mix(h, v);
        }
        if (recent_[h & (kRecentSegments - 1)] == key) {
            // Drawn already; the next move starts a run of its own unless it joins here.
            last_ = { from, to };
            lastColour_ = colour;
            hasLast_ = true;
            return;
        }
    }
    dropped_.clear();
    lastFinished_ = false;
    if (!continues) {
        if (strokes_.empty() || strokes_.back().count > 0) {
            strokes_.push_back({ static_cast<std::uint32_t>(points_.size()), 0, colour });
        }
        strokes_.back().colour = colour;
        points_.push_back(from);
        points_.push_back(to);
        strokes_.back().count = 2;
        return;
    }
    points_.push_back(to);
    ++strokes_.back().count;
}

bool PrintStrokes::extendsStraight(const tvektor& to) const
{
    if (dropped_.size() >= kMaxDropped) {
        return false;
    }
    const tvektor& corner = points_[points_.size() - 2];
    const tvektor& last = points_.back();
    // Equal ends would make distanceToSegment divide by zero.
    if (samePoint(corner, to)) {
        return false; // turning back on itself
    }
    // Distance to the segment, not the endless line, keeps reversals: after 0 to 10, going back to
    // 5 leaves 10 five units off.
    if (distanceToSegment(last, corner, to) > kStraightTolerance) {
        return false;
    }
    // Small bends can pass singly yet add up, so earlier dropped points are tested again.
    for (const tvektor& p : dropped_) {
        if (distanceToSegment(p, corner, to) > kStraightTolerance) {
            return false;
        }
    }
    return true;
}

PrintStrokes PrintStrokes::merged() const
{
    // The strokes' colours ranked in order of first use: each part lists the colours it uses
    // first, and the parts' lists are joined in order.
    const std::vector<std::vector<TColor>> firstUses = fixedPartValues<std::vector<TColor>>(
        strokes_.size(), kStrokesPerPart, [this](std::size_t begin, std::size_t end) {
            std::vector<TColor> uses;
            std::unordered_map<TColor, char> seen;
            for (std::size_t k = begin; k < end; ++k) {
                const PrintStroke& s = strokes_[k];
                if (s.count >= 2 && (uses.empty() || uses.back() != s.colour)
                    && seen.try_emplace(s.colour, 0).second) {
                    uses.push_back(s.colour);
                }
            }
            return uses;
        });
    std::unordered_map<TColor, std::uint32_t> colourRank;
    std::vector<TColor> colours;
    for (const std::vector<TColor>& uses : firstUses) {
        for (const TColor c : uses) {
            if (colourRank.try_emplace(c, std::uint32_t(colours.size())).second) {
                colours.push_back(c);
            }
        }
    }
    // Where the segments of each part of the strokes begin among all segments.
    const std::vector<std::size_t> partSegments = fixedPartValues<std::size_t>(
        strokes_.size(), kStrokesPerPart, [this](std::size_t begin, std::size_t end) {
            std::size_t n = 0;
            for (std::size_t k = begin; k < end; ++k) {
                n += strokes_[k].count >= 2 ? strokes_[k].count - 1 : 0;
            }
            return n;
        });
    std::vector<std::size_t> partStart(partSegments.size() + 1, 0);
    std::partial_sum(partSegments.begin(), partSegments.end(), partStart.begin() + 1);

    // Every segment by the cell of its line; one too short for a direction is ranked after
    // every colour, so that these come last in the order of the path.
    std::vector<Entry> entries(partStart.back());
    forEachFixedPart(strokes_.size(), kStrokesPerPart,
                     [&](std::size_t part, std::size_t begin, std::size_t end) {
                         Entry* at = entries.data() + partStart[part];
                         for (std::size_t k = begin; k < end; ++k) {
                             const PrintStroke& s = strokes_[k];
                             if (s.count < 2) {
                                 continue;
                             }
                             const std::uint32_t rank = colourRank.at(s.colour);
                             for (std::uint32_t i = s.first; i + 1 < s.first + s.count; ++i) {
                                 *at++ = entryOf(points_[i], points_[i + 1], rank, i);
                             }
                         }
                     });
    sortInParallel(entries, [](const Entry& a, const Entry& b) {
        return a.rank != b.rank ? a.rank < b.rank
                                : (a.cell != b.cell ? a.cell < b.cell : a.first < b.first);
    });

    // The entries in parts of about kEntriesPerPart, each beginning where a cell does, merged
    // in parallel and joined in order.
    std::vector<std::size_t> partBegin;
    for (std::size_t b = 0; b < entries.size(); b += kEntriesPerPart) {
        std::size_t at = std::max(b, partBegin.empty() ? 0 : partBegin.back() + 1);
        while (at > 0 && at < entries.size() && sameCell(entries[at], entries[at - 1])) {
            ++at;
        }
        if (at < entries.size()) {
            partBegin.push_back(at);
        }
    }
    partBegin.push_back(entries.size());
    std::vector<std::vector<MergedSpan>> spans(partBegin.size() - 1);
    tbb::parallel_for(std::size_t(0), spans.size(), [&](std::size_t part) {
        std::vector<std::uint32_t> open, rest;
        std::vector<std::pair<double, double>> along;
        for (std::size_t from = partBegin[part]; from < partBegin[part + 1];) {
            std::size_t to = from + 1;
            while (to < partBegin[part + 1] && sameCell(entries[to], entries[from])) {
                ++to;
            }
            if (entries[from].rank == kTinyRank) {
                for (std::size_t k = from; k < to; ++k) {
                    const std::uint32_t i = entries[k].first;
                    spans[part].push_back({ points_[i], points_[i + 1], colourOf(i) });
                }
            } else {
                open.clear();
                for (std::size_t k = from; k < to; ++k) {
                    open.push_back(entries[k].first);
                }
                mergeCell(points_, colours[entries[from].rank], open, rest, along, spans[part]);
            }
            from = to;
        }
    });

    PrintStrokes out;
    out.leftOut_ = leftOut_;
    std::vector<std::size_t> spanStart(spans.size() + 1, 0);
    for (std::size_t part = 0; part < spans.size(); ++part) {
        spanStart[part + 1] = spanStart[part] + spans[part].size();
    }
    out.points_.resize(2 * spanStart.back());
    out.strokes_.resize(spanStart.back());
    tbb::parallel_for(std::size_t(0), spans.size(), [&](std::size_t part) {
        for (std::size_t k = 0; k < spans[part].size(); ++k) {
            const std::size_t n = spanStart[part] + k;
            const MergedSpan& m = spans[part][k];
            out.points_[2 * n] = m.a;
            out.points_[2 * n + 1] = m.b;
            out.strokes_[n] = { std::uint32_t(2 * n), 2, m.colour };
        }
    });
    return out;
}

TColor PrintStrokes::colourOf(std::uint32_t point) const
{
    const auto stroke
        = std::upper_bound(strokes_.begin(), strokes_.end(), point,
                           [](std::uint32_t p, const PrintStroke& s) { return p < s.first; });
    return std::prev(stroke)->colour;
}
