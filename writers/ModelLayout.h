#pragma once

#include "turtle/Vektor.h"
#include "writers/PrintStrokes.h"
#include "writers/TubeSettings.h"

#include <array>
#include <vector>

// A 3x3 rotation, row by row: row i is the model's axis i in the view's coordinates.
using Rotation = std::array<tvektor, 3>;

// How a drawing becomes a model on the bed: turned, scaled, and how large it then is.
struct ModelLayout
{
    Rotation rotation { { { 1, 0, 0 }, { 0, 1, 0 }, { 0, 0, 1 } } };
    double turnDegrees = 0; // the rotation's angle
    bool planar = false; // the drawing lies in one plane
    double scale = 0; // millimetres per turtle unit
    bool scaledToFit = false; // scale is below the one asked for
    bool fits = true; // the model fits the bed
    std::array<double, 3> low {}; // the points' box after turning and scaling, in millimetres
    std::array<double, 3> high {};
    std::array<double, 3> size {}; // the model's size with the tubes and the cut, in millimetres
    double length = 0; // the path's total length in millimetres
};

// The directions a three-dimensional drawing may be turned to point up: the view's axes, then
// the drawing's principal axes. The first of least height wins, so the view is kept on a tie.
std::vector<tvektor> upCandidates(const std::vector<tvektor>& points,
                                  const std::vector<PrintStroke>& strokes);

// The drawing's extent along the direction up, in turtle units.
double heightAlong(const std::vector<tvektor>& points, const std::vector<PrintStroke>& strokes,
                   const tvektor& up);

// Lays the drawing down (unless settings.orient is off) and fits it to the bed (unless the
// scale is fixed). Needs at least one stroke of two points.
ModelLayout layOut(const std::vector<tvektor>& points, const std::vector<PrintStroke>& strokes,
                   const TubeSettings& settings);

tvektor rotate(const Rotation& r, const tvektor& v);
