#pragma once

#include "platform/LineObserver.h"

#include <vector>

// One line as a canvas reported it.
struct RecordedLine
{
    TPoint from;
    TPoint to;
    TColor colour;
};

// Keeps every line a canvas reports, in drawing order.
class LineRecorder : public LineObserver
{
public:
    std::vector<RecordedLine> lines;

    explicit LineRecorder(Reach reach = Reach::everyLine)
        : LineObserver(reach)
    {
    }

    void lineDrawn(TPoint from, TPoint to, TColor colour) override
    {
        lines.push_back(RecordedLine { from, to, colour });
    }
};
