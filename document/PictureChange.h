#pragma once

// The part of the picture that a redraw changed: all of it, or the pixels in [left, right) x
// [top, bottom).
struct PictureChange
{
    bool whole = true;
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};
