#pragma once

#include "commands/MoveObserver.h"
#include "platform/Colors.h"
#include "turtle/Vektor.h"

#include <array>
#include <cstdint>
#include <vector>

// Coordinates beyond this many turtle units are left out of a printable model.
inline constexpr double kMaxModelCoordinate = 1e6;

// One connected run of pen-down moves in one colour: points first to first + count - 1.
struct PrintStroke
{
    std::uint32_t first = 0;
    std::uint32_t count = 0;
    TColor colour = 0;
};

// Collects the pen-down path of a replay as connected runs of points, in turtle units. A point
// where the path runs straight on is dropped, so many short steps in a row take the room of
// one; the dropped points stay within kStraightTolerance of the kept segment. A segment that
// repeats one drawn shortly before (a line traced back and forth, a star drawn again) is not
// kept a second time, so a drawing that retraces itself takes the room of what it shows.
class PrintStrokes : public MoveObserver
{
public:
    // Turtle units a dropped point may lie beside the kept line.
    static constexpr double kStraightTolerance = 1e-3;

    void moved(const TurtleMove& m) override;
    void move(const tvektor& from, const tvektor& to, TColor colour);

    const std::vector<tvektor>& points() const { return points_; }
    const std::vector<PrintStroke>& strokes() const { return strokes_; }
    // Moves left out: not finite or too far out.
    std::uint64_t leftOut() const { return leftOut_; }

    // The same path reduced to its geometry: segments on one line in one colour that overlap or
    // touch become one, each a stroke of two points; the colours keep their order of first use.
    PrintStrokes merged() const;

private:
    // A segment's ends on a grid far finer than any sampling of the surface, in either order.
    using SegmentKey = std::array<std::int64_t, 7>;

    bool extendsStraight(const tvektor& to) const;
    // The colour of the stroke that holds the point.
    TColor colourOf(std::uint32_t point) const;
    static SegmentKey keyOf(const tvektor& a, const tvektor& b, TColor colour);
    // Notes a finished segment; whether it was noted shortly before.
    bool seenRecently(const tvektor& a, const tvektor& b, TColor colour);
    void finishLastSegment();
    // Whether the segment is, in either direction, the one finished or left out last: a line
    // traced back and forth is told without a look at the others.
    bool repeatsLast(const tvektor& a, const tvektor& b, TColor colour) const;

    std::vector<tvektor> points_;
    std::vector<PrintStroke> strokes_;
    // Points dropped since the stroke's last kept corner, checked against every longer line.
    std::vector<tvektor> dropped_;
    // The finished segments seen last, by a hash of their key: a fixed room however long the
    // drawing, enough for lines and stars drawn over and over.
    std::vector<SegmentKey> recent_;
    bool lastFinished_ = true; // the newest segment is in recent_ already
    std::array<tvektor, 2> last_ {}; // the segment finished or left out last
    TColor lastColour_ = 0;
    bool hasLast_ = false;
    std::uint64_t leftOut_ = 0;
};
