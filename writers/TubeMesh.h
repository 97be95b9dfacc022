#pragma once

#include "turtle/Vektor.h"

#include <array>
#include <optional>

// One triangle as a binary STL stores it: the unit normal and three corners, counter-clockwise
// seen from outside, all in single precision.
struct StlFacet
{
    std::array<float, 3> normal;
    std::array<std::array<float, 3>, 3> corners;
};

// Sides of a tube's cross-section; the joint balls use the same angular step.
inline constexpr int kTubeSides = 12;
// A prism: two triangles per side and a fan of kTubeSides - 2 triangles on each end.
inline constexpr int kPrismFacets = 2 * kTubeSides + 2 * (kTubeSides - 2);
// Latitude bands of a joint ball, 180 / 6 = 30 degrees each like the 12 longitudes.
inline constexpr int kJointBands = 6;
// A ball: a fan round each pole, two triangles per cell in the bands between.
inline constexpr int kJointFacets = 2 * kTubeSides + 2 * kTubeSides * (kJointBands - 2);

using PrismShell = std::array<StlFacet, kPrismFacets>;
using JointShell = std::array<StlFacet, kJointFacets>;

// The distance from a joint's centre to its corners, for a tube of the given radius: large
// enough that every face of the ball lies at least a tube radius from the centre, so the ball
// covers the ends of the tubes that meet there.
double jointCornerRadius(double tubeRadius);

// The closed 12-sided prism round the segment from a to b, or nothing when it cannot be
// represented soundly in single precision (corners that coincide or facets that turn over).
std::optional<PrismShell> prismShell(const tvektor& a, const tvektor& b, double radius);

// The closed ball at a joint, or nothing as for the prism.
std::optional<JointShell> jointShell(const tvektor& centre, double tubeRadius);
