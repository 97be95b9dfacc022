#pragma once

#include "platform/Colors.h"
#include "turtle/Vektor.h"

// One pen-down move of the drawing: where it starts and ends in the turtle's space (after the
// view), and the pen colour it draws with.
struct PathMove
{
    tvektor from;
    tvektor to;
    TColor colour;
};
