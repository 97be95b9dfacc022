#pragma once

#include "turtle/Pumo_U.h"

// What a replay leaves in a turtle besides its picture: the axes, the position, where the pen
// stands on the picture, its colour and whether it draws. Kept where a replay is to go on later
// from the same point (a checkpoint, the picture under the glyph).
struct ReplayState
{
    tvektor richtung, links, oben, pos;
    TPoint penPos;
    TColor pen;
    bool stift;
};

inline ReplayState replayStateOf(const tpumo& turtle)
{
    return { turtle.richtung,
             turtle.links,
             turtle.oben,
             turtle.pos,
             turtle.Canvas().PenPos(),
             turtle.Canvas().Pen.Color,
             turtle.stift_ab };
}

// Puts the state back; without withPen the pen's colour and state stay as the turtle has them.
inline void restoreReplayState(tpumo& turtle, const ReplayState& state, bool withPen = true)
{
    turtle.richtung = state.richtung;
    turtle.links = state.links;
    turtle.oben = state.oben;
    turtle.pos = state.pos;
    turtle.Canvas().MoveTo(state.penPos.x, state.penPos.y);
    if (withPen) {
        turtle.Canvas().Pen.Color = state.pen;
        turtle.stift_ab = state.stift;
    }
}
