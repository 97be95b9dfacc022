#pragma once

#include "commands/MoveObserver.h"

// The extent of the pen-down lines of a replay on the picture plane at full size (before any
// zoom): x to the right, y upwards, in drawing units. Points with a NaN or infinite coordinate
// are left out.
class ProjectedExtent final : public MoveObserver
{
public:
    void moved(const TurtleMove& move) override;

    bool empty() const { return empty_; }
    double left() const { return left_; }
    double right() const { return right_; }
    double bottom() const { return bottom_; }
    double top() const { return top_; }

private:
    void add(const tvektor& point);

    bool empty_ = true;
    double left_ = 0;
    double right_ = 0;
    double bottom_ = 0;
    double top_ = 0;
};
