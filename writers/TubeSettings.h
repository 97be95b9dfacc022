#pragma once

#include <array>

// The printable model of a drawing, in millimetres: its tubes, how it is laid on the bed and
// how large it may become.
struct TubeSettings
{
    double scale = 0.25; // millimetres per turtle unit: fixed, or the most when fitting
    bool fixedScale = false; // keep scale even when the model does not fit the bed
    double tube = 2; // the tube's diameter
    double cut = 0.2; // the flat bottom's height, as a fraction of the tube's diameter
    bool orient = true; // lay the drawing down; otherwise keep the view's orientation
    std::array<double, 3> bed { 180, 180, 180 }; // the printer's space: width, depth, height
};
