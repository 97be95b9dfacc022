#pragma once

#include "platform/Colors.h"

// The colours a replay leaves on the turtle besides the pen: the background as its brush and the
// glyph's colour.
struct ReplayColours
{
    TColor background;
    TColor glyph;
};
