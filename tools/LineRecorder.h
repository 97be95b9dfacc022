#pragma once

#include "commands/Befehl.h"
#include "platform/Canvas.h"
#include "platform/Colors.h"
#include "tools/PictureRenderer.h"

#include <vector>

// One straight line of the picture, in picture coordinates, with both end pixels set.
struct Segment
{
    TPoint from;
    TPoint to;
    TColor colour;
};

// Replays the commands with the turtle's own arithmetic, exactly as the picture is drawn, and
// returns every line that the replay and the glyph draw, in drawing order.
std::vector<Segment> recordLines(const std::vector<tbefehl>& records,
                                 const PictureSettings& settings);
