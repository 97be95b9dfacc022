#pragma once

#include "turtle/Vektor.h"

// Whether a path that ends at end comes back to start: turns add rounding noise, so a closed
// figure ends a hair's breadth away from where it began.
inline bool closesOn(const tvektor& end, const tvektor& start, double gap)
{
    const double dx = end.x - start.x;
    const double dy = end.y - start.y;
    const double dz = end.z - start.z;
    return dx * dx + dy * dy + dz * dz <= gap * gap;
}
