#pragma once

#include "turtle/Pumo_U.h"
#include "turtle/ViewAxes.h"
#include "turtle/ViewZoom.h"

#include <cstring>

// How the drawing is looked at: the view turtle's axes and position, which the view's turns
// have reached, and how the picture enlarges and moves it. The engine's kept pictures, the
// screen's own pictures and the writers all take it as one value.
struct View
{
    ViewAxes axes;
    ViewZoom zoom;

    // The view that a view turtle and a picture's zoom give.
    static View of(const tpumo& viewTurtle, const ViewZoom& zoom)
    {
        return { ViewAxes { viewTurtle.richtung, viewTurtle.links, viewTurtle.oben,
                            viewTurtle.pos },
                 zoom };
    }
    // Gives the turtle the view's axes and position.
    void aim(tpumo& turtle) const
    {
        turtle.richtung = axes.richtung;
        turtle.links = axes.links;
        turtle.oben = axes.oben;
        turtle.pos = axes.pos;
    }
};

// Bits, not values: a view with a NaN in it is the same view again, and -0 is not 0.
inline bool sameBits(const View& a, const View& b)
{
    const auto same
        = [](const auto& u, const auto& v) { return std::memcmp(&u, &v, sizeof u) == 0; };
    return same(a.axes.richtung, b.axes.richtung) && same(a.axes.links, b.axes.links)
        && same(a.axes.oben, b.axes.oben) && same(a.axes.pos, b.axes.pos) && same(a.zoom, b.zoom);
}
