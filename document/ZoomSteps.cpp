#include "document/ZoomSteps.h"

#include "document/ProjectedExtent.h"

#include <algorithm>
#include <cmath>

namespace zoomsteps {

namespace {

// Within the limits; steps in and out again come back to exactly 1:1, which draws today's
// picture bit for bit.
double limited(double scale)
{
    if (std::abs(scale - 1) < 1e-9)
        return 1;
    return std::clamp(scale, kSmallestScale, kLargestScale);
}

} // namespace

ViewZoom fitted(const ProjectedExtent& extent, int width, int height)
{
    if (extent.empty())
        return {};
    // Lines cover their end pixels too, so a span of s units covers s * scale + 1 pixels.
    const double roomX = std::max(1, width - 1 - 2 * kFitMargin);
    const double roomY = std::max(1, height - 1 - 2 * kFitMargin);
    const double spanX = extent.right() - extent.left();
    const double spanY = extent.top() - extent.bottom();
    double scale = kLargestScale;
    if (spanX > 0)
        scale = std::min(scale, roomX / spanX);
    if (spanY > 0)
        scale = std::min(scale, roomY / spanY);
    // A single point keeps the scale it has at 1:1.
    if (!(spanX > 0) && !(spanY > 0))
        scale = 1;
    scale = limited(scale);
    const double centreX = extent.left() / 2 + extent.right() / 2;
    const double centreY = extent.bottom() / 2 + extent.top() / 2;
    ViewZoom z;
    z.scale = scale;
    z.shiftX = (width - 1) / 2.0 - width / 2 - scale * centreX;
    z.shiftY = (height - 1) / 2.0 - height / 2 + scale * centreY;
    // A drawing too far out to be brought to the middle stays at 1:1.
    if (!std::isfinite(z.shiftX) || !std::isfinite(z.shiftY))
        return {};
    return z;
}

ViewZoom zoomedAbout(const ViewZoom& zoom, int width, int height, double factor, double column,
                     double row)
{
    const double scale = limited(zoom.scale * factor);
    const double k = scale / zoom.scale;
    const double originColumn = width / 2 + zoom.shiftX;
    const double originRow = height / 2 + zoom.shiftY;
    ViewZoom z;
    z.scale = scale;
    z.shiftX = column - k * (column - originColumn) - width / 2;
    z.shiftY = row - k * (row - originRow) - height / 2;
    if (!std::isfinite(z.shiftX) || !std::isfinite(z.shiftY))
        return zoom;
    return z;
}

ViewZoom zoomedAboutCentre(const ViewZoom& zoom, int width, int height, double factor)
{
    return zoomedAbout(zoom, width, height, factor, width / 2, height / 2);
}

} // namespace zoomsteps
