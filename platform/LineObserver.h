#pragma once

#include "platform/Canvas.h"
#include "platform/Colors.h"

// Told about the lines a canvas draws with LineTo, in drawing order: from the drawing position
// to the target, in the pen colour. An observer of every line sees each whether or not any of it
// lies inside the picture; one of the lines touching the picture is not told about a line whose
// end points' box lies wholly beside it, which sets no pixel.
class LineObserver
{
public:
    enum class Reach { everyLine, linesTouchingThePicture };

    Reach reach() const { return reach_; }
    virtual void lineDrawn(TPoint from, TPoint to, TColor colour) = 0;

protected:
    explicit LineObserver(Reach reach = Reach::everyLine)
        : reach_(reach)
    {
    }
    LineObserver(const LineObserver&) = default;
    LineObserver& operator=(const LineObserver&) = default;
    ~LineObserver() = default;

private:
    Reach reach_;
};
