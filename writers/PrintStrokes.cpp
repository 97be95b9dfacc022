/*
 * Turns pen-down moves into runs of points, each move extending the last run, starting a new one
 * or being left out. The last point stays provisional: while the path runs straight on, later
 * moves shift it forward. Moves must come in drawing order, since only the last run can grow.
 */
#include "writers/PrintStrokes.h"

#include <cmath>

namespace {

// Dropped points checked at most; a longer straight run keeps a corner point now and then.
constexpr std::size_t kMaxDropped = 32;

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

} // namespace

void PrintStrokes::moved(const TurtleMove& m)
{
    if (m.penDown) {
        move(m.from, m.to, m.colour);
    }
}

void PrintStrokes::move(const tvektor& from, const tvektor& to, TColor colour)
{
    if (!withinModel(from) || !withinModel(to)) {
        ++leftOut_;
        // The empty stroke keeps the next good move from joining the run before the gap.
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
    if (!continues) {
        // An empty stroke left by a gap is reused; its first still holds, as no points came in
        // between.
        if (strokes_.empty() || strokes_.back().count > 0) {
            strokes_.push_back({ static_cast<std::uint32_t>(points_.size()), 0, colour });
        }
        strokes_.back().colour = colour;
        points_.push_back(from);
        points_.push_back(to);
        strokes_.back().count = 2;
        dropped_.clear();
        return;
    }
    // On one axis, corner 0, end 1 and to 2 give end 2, with 1 dropped and count unchanged.
    if (extendsStraight(to)) {
        dropped_.push_back(points_.back());
        points_.back() = to;
        return;
    }
    dropped_.clear();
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
