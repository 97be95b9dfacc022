#pragma once

// How the view enlarges and moves the picture: a point's picture coordinates are its projection
// at full size times `scale`, about the picture's centre moved by (shiftX, shiftY) pixels.
// Scale 1 and no shift give the plain projection, to the last bit.
struct ViewZoom
{
    double scale = 1;
    double shiftX = 0;
    double shiftY = 0;
};
