#pragma once

#include "engine/Redraw.h"
#include "platform/Colors.h"
#include "turtle/ViewZoom.h"
#include "turtle/View.h"

// How a picture of a drawing is made: its size, the view's turn and what is shown besides the
// lines. The defaults are the window's picture right after opening a file.
struct PictureSettings
{
    int width = kPictureWidth;
    int height = kPictureHeight;
    ViewAxes view; // turned by the three angles below
    ViewZoom zoom; // how the view enlarges and moves the picture
    double viewX = 0;
    double viewY = 0;
    double viewZ = 0;
    TColor background = clWhite;
    bool glyph = true;
};
