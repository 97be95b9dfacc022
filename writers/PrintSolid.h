#pragma once

#include "platform/Colors.h"
#include "writers/ModelLayout.h"
#include "writers/PrintStrokes.h"

#include <array>
#include <cstdint>
#include <vector>

// One closed, manifold triangle mesh in millimetres; triangles run counter-clockwise seen
// from outside.
struct SolidPart
{
    TColor colour = 0;
    std::vector<std::array<float, 3>> vertices;
    std::vector<std::array<std::uint32_t, 3>> triangles;
};

// The shape of the solid round a laid-out path, in millimetres.
struct SolidShape
{
    double radius = 1; // the tube's
    double cut = 0.4; // height of the flat bottom above the lowest point of the tubes
    double voxel = 0.1; // the sampling step of the surface
};

// The finest sampling step for a tube of the given radius that keeps the surface within a few
// hundredths of a millimetre of the ideal tubes.
double fineVoxel(double radius);

// The union of all tubes round the laid-out path (round tube ends make the joints), cut flat at
// shape.cut above its lowest point, that bottom at z = 0 and the box centred on x = y = 0. With
// byColour, one part per pen colour, where colours overlap the later colour's; otherwise one
// part for all.
std::vector<SolidPart> buildSolid(const std::vector<tvektor>& points,
                                  const std::vector<PrintStroke>& strokes,
                                  const ModelLayout& layout, const SolidShape& shape,
                                  bool byColour);
