#pragma once

#include "platform/Colors.h"
#include "writers/ModelLayout.h"
#include "writers/PrintStrokes.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <vector>

// One closed, manifold triangle mesh in millimetres; triangles run counter-clockwise seen
// from outside. Each connected piece of it is one piece of the drawing.
struct SolidPart
{
    std::vector<std::array<float, 3>> vertices;
    std::vector<std::array<std::uint32_t, 3>> triangles;
    // The pen colours in order of first use, and for each triangle the colour of the tube whose
    // surface it lies on, an index into colours; empty when the solid is made without colours.
    std::vector<TColor> colours;
    std::vector<std::uint32_t> triangleColours;
};

// The shape of the solid round a laid-out path, in millimetres.
struct SolidShape
{
    double radius = 1; // the tube's
    double cut = 0.4; // height of the flat bottom above the lowest point of the tubes
    double voxel = 0.1; // the sampling step of the surface
};

// What became of the solid beside its mesh.
struct SolidReport
{
    // The largest distance of the surface from the ideal tubes and bottom, in millimetres,
    // measured at every vertex and at the centre of every facet.
    double deviation = 0;
    std::size_t voidsFilled = 0; // sealed hollows inside the tubes
    std::size_t crumbsRemoved = 0; // specks of the sampling, far smaller than a tube
};

// Raised when the one who asked for the solid no longer wants it.
struct SolidCancelled : std::runtime_error
{
    SolidCancelled()
        : std::runtime_error("cancelled")
    {
    }
};

// Lets a caller on another thread follow the work and stop it.
struct SolidControl
{
    const std::atomic<bool>* cancel = nullptr; // set: the work stops with SolidCancelled
    std::function<void(int percent)> progress; // called from the calling thread only
};

// The finest sampling step for a tube of the given radius that keeps the surface within a few
// hundredths of a millimetre of the ideal tubes.
double fineVoxel(double radius);

// The union of all tubes round the laid-out path (round tube ends make the joints), cut flat at
// shape.cut above its lowest point, that bottom at z = 0 and the box centred on x = y = 0, as
// one mesh without hollows or specks. With colours, each triangle carries the colour of its
// tube; where tubes of several colours coincide, the later colour's.
SolidPart buildSolid(const std::vector<tvektor>& points, const std::vector<PrintStroke>& strokes,
                     const ModelLayout& layout, const SolidShape& shape, bool colours,
                     SolidReport* report = nullptr, const SolidControl* control = nullptr);
