#pragma once

#include "platform/Canvas.h"
#include "platform/Colors.h"

// Told about every line a canvas draws with LineTo, in drawing order: from the drawing position
// to the target, in the pen colour. It sees the line whether or not any of it lies inside the
// picture.
class LineObserver
{
public:
    virtual void lineDrawn(TPoint from, TPoint to, TColor colour) = 0;

protected:
    LineObserver() = default;
    LineObserver(const LineObserver&) = default;
    LineObserver& operator=(const LineObserver&) = default;
    ~LineObserver() = default;
};
