#pragma once

#include "turtle/ViewZoom.h"

class ProjectedExtent;

// The view's zoom commands as arithmetic on ViewZoom, for a picture of width x height pixels.
namespace zoomsteps {

// Scales beyond these show nothing useful and would bring coordinates near overflow.
inline constexpr double kSmallestScale = 1.0 / 65536;
inline constexpr double kLargestScale = 65536;
// One step of "Vergrößern" or "Verkleinern"; two steps double or halve.
inline constexpr double kStep = 1.4142135623730951;
// Free pixels between the fitted drawing and each edge of the picture.
inline constexpr int kFitMargin = 10;

// The drawing's extent as large as fits, with the margin, centred. No lines: 1:1 and centred.
ViewZoom fitted(const ProjectedExtent& extent, int width, int height);
// Scale times factor (within the limits), the picture point (column, row) staying where it is.
ViewZoom zoomedAbout(const ViewZoom& zoom, int width, int height, double factor, double column,
                     double row);
// Zoomed about the middle of the picture.
ViewZoom zoomedAboutCentre(const ViewZoom& zoom, int width, int height, double factor);

} // namespace zoomsteps
