/*
 * Turns pen-down moves into tube shells and hands each to the sink as soon as it is made. move
 * scales the ends, adds a prism, and puts a ball where the segment continues the current run;
 * closeRun adds the ball where a run returns to its start. finish must follow the last move, or a
 * closed last run lacks that ball.
 */
#include "writers/TubePath.h"

#include "writers/PathClosing.h"

#include <cmath>
#include <utility>

namespace {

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

} // namespace

TubePath::TubePath(double scale, double diameter, ShellSink sink)
    : scale_(scale)
    , radius_(diameter / 2)
    , sink_(std::move(sink))
{
}

void TubePath::move(const tvektor& from, const tvektor& to)
{
    const tvektor a { from.x * scale_, from.y * scale_, from.z * scale_ };
    const tvektor b { to.x * scale_, to.y * scale_, to.z * scale_ };
    if (!withinModel(a) || !withinModel(b)) {
        ++leftOut_;
        closeRun();
        return;
    }
    if (samePoint(a, b)) {
        return; // a zero-length move neither draws nor breaks a run
    }
    // Compared exactly, and before closeRun clears inRun_.
    const bool continues = inRun_ && samePoint(a, runEnd_);
    if (!continues) {
        closeRun();
    }
    const std::optional<PrismShell> prism = prismShell(a, b, radius_);
    if (!prism) {
        ++leftOut_;
        closeRun();
        return;
    }
    if (continues) {
        emitJoint(a);
    } else {
        inRun_ = true;
        runStart_ = a;
    }
    // The shell is a local, so the span is valid only during the call and the sink must copy what
    // it keeps.
    sink_(*prism);
    facets_ += prism->size();
    ++runSegments_;
    runEnd_ = b;
}

void TubePath::moved(const TurtleMove& m)
{
    if (m.penDown) {
        move(m.from, m.to);
    }
}

void TubePath::finish()
{
    closeRun();
}

void TubePath::emitJoint(const tvektor& centre)
{
    const std::optional<JointShell> joint = jointShell(centre, radius_);
    if (!joint) {
        ++leftOut_;
        return;
    }
    sink_(*joint);
    facets_ += joint->size();
}

// A square gets three balls from move and the fourth here: 4 prisms of 44 facets and 4 balls of
// 120 make 656. A lone segment does not count as closed, however short.
void TubePath::closeRun()
{
    // A run that ends where it started (a closed square, a star) meets itself there.
    if (inRun_ && runSegments_ > 1 && closesOn(runEnd_, runStart_, kClosingGap)) {
        emitJoint(runStart_);
    }
    inRun_ = false;
    runSegments_ = 0;
}
