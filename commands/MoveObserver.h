#pragma once

#include "platform/Colors.h"
#include "turtle/Vektor.h"

// One move of the list turtle during a replay: where it stood before and after the command, in
// the list turtle's own coordinates (right-handed, +x right, +y up, +z towards the viewer),
// which the view has already turned; the record's colour and pen state.
struct TurtleMove
{
    tvektor from;
    tvektor to;
    TColor colour;
    bool penDown;
};

// Told about every forward and backward move of a replay, oldest first, pen up or down; turns
// and codes outside 1 to 8 are not moves. Positions are passed as computed, NaN and infinite
// ones included.
class MoveObserver
{
public:
    virtual void moved(const TurtleMove& move) = 0;

protected:
    MoveObserver() = default;
    MoveObserver(const MoveObserver&) = default;
    MoveObserver& operator=(const MoveObserver&) = default;
    ~MoveObserver() = default;
};
