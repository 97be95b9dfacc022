#pragma once

#include "platform/Canvas.h"
#include "platform/Colors.h"
#include "platform/LineObserver.h"

#include <utility>
#include <vector>

// One projected line of a picture, as the canvas drew it.
struct Segment
{
    TPoint from, to;
    TColor colour;
};

// Collects the lines of a replay as the canvas draws them, in drawing order and pen colour: the
// segments that the baselines draw again.
class SegmentRecorder : public LineObserver
{
public:
    void lineDrawn(TPoint from, TPoint to, TColor colour) override
    {
        segments_.push_back({ from, to, colour });
    }

    std::vector<Segment> take() { return std::move(segments_); }

private:
    std::vector<Segment> segments_;
};
