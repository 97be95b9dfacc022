/*
 * Projects both ends of each pen-down move onto the picture plane and widens a running rectangle
 * to hold them.
 */
#include "document/ProjectedExtent.h"

#include "turtle/Pumo_U.h"

#include <algorithm>
#include <cmath>

void ProjectedExtent::moved(const TurtleMove& move)
{
    if (!move.penDown)
        return;
    add(move.from);
    add(move.to);
}

void ProjectedExtent::add(const tvektor& point)
{
    // The projection's own terms, so that the extent is where the lines are drawn.
    const double x = point.x - turtle_detail::kCos45 * (point.z / 2);
    const double y = point.y - turtle_detail::kSin45 * (point.z / 2);
    if (!std::isfinite(x) || !std::isfinite(y))
        return;
    // The first finite point sets all four sides; widening from the initial zeros would pull the
    // origin into the extent.
    if (empty_) {
        left_ = right_ = x;
        bottom_ = top_ = y;
        empty_ = false;
        return;
    }
    left_ = std::min(left_, x);
    right_ = std::max(right_, x);
    bottom_ = std::min(bottom_, y);
    top_ = std::max(top_, y);
}
