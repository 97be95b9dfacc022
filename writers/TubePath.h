#pragma once

#include "commands/MoveObserver.h"
#include "turtle/Vektor.h"
#include "writers/TubeMesh.h"

#include <cstdint>
#include <functional>
#include <span>

// Coordinates beyond this many millimetres are left out of a printable model.
inline constexpr double kMaxModelCoordinate = 1e6;
// A run of segments that ends this close to its start (in millimetres) is taken as closed.
inline constexpr double kClosingGap = 1e-6;

// Turns the pen-down moves of a drawing, one at a time, into closed shells for printing: a
// prism round every segment and a ball wherever two consecutive segments meet, and where a run
// of connected segments comes back to its start. Keeps only the last move, so memory does not
// grow with the drawing.
class TubePath : public MoveObserver
{
public:
    using ShellSink = std::function<void(std::span<const StlFacet>)>;

    // scale: millimetres per turtle unit; diameter: the tube's, in millimetres.
    TubePath(double scale, double diameter, ShellSink sink);

    // One pen-down move in turtle units.
    void move(const tvektor& from, const tvektor& to);
    // One move of the replay; pen-up moves leave a gap.
    void moved(const TurtleMove& m) override;
    // Closes the last run; call once after the last move.
    void finish();

    std::uint64_t facetCount() const { return facets_; }
    // Segments and joints left out: not finite, too far out, or too small for single precision.
    std::uint64_t leftOut() const { return leftOut_; }

private:
    void emitJoint(const tvektor& centre);
    void closeRun();

    double scale_;
    double radius_;
    ShellSink sink_;
    std::uint64_t facets_ = 0;
    std::uint64_t leftOut_ = 0;
    bool inRun_ = false;
    int runSegments_ = 0;
    tvektor runStart_ {};
    tvektor runEnd_ {};
};
