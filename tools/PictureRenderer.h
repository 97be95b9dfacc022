#pragma once

#include "commands/Pumoliste_U.h"
#include "platform/Colors.h"
#include "turtle/Pumo_U.h"

struct RenderOptions;

// How a drawing is put onto a picture: size, view and the window's background and glyph.
struct PictureSettings
{
    int width = 378;
    int height = 436;
    double viewX = 0;
    double viewY = 0;
    double viewZ = 0;
    TColor background = clWhite;
    bool glyph = true;
};

// The list turtle's glyph size in the window, half the turtle's default.
inline constexpr double kListGlyphSize = 10.0;

PictureSettings pictureSettings(const RenderOptions& options);

// The view turtle after one turn about the global x, y and z axes, in that order.
tpumo viewTurtle(const PictureSettings& settings);

// Gives the list's picture the size and colours the window gives it at start, then redraws the
// list once as the window does: clear, take the view, replay every command, draw the glyph.
void renderPicture(tpumoliste& liste, const PictureSettings& settings);
