/*
 * Draws one-pixel lines into a row-by-row buffer of 32-bit pixels, by two routes that share it.
 * One draws a stored list of segments; the other walks command records, turning a local set of
 * axes and projecting each new position. Both fill the buffer with the background first, so
 * nothing of an earlier picture remains, and both end in line, which clips the steps and sets the
 * pixels.
 */
#include "bench/MinimalRasteriser.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <utility>

namespace {

// Rotates a towards b by w degrees: at w = 90, a becomes the old b and b the old a negated.
void turn(tvektor& a, tvektor& b, double w)
{
    const double r = w * std::numbers::pi / 180;
    const double c = std::cos(r);
    const double s = std::sin(r);
    // Both results need both old vectors, so a must not be overwritten before b is computed.
    const tvektor oldA = a;
    const tvektor oldB = b;
    a = { c * oldA.x + s * oldB.x, c * oldA.y + s * oldB.y, c * oldA.z + s * oldB.z };
    b = { -s * oldA.x + c * oldB.x, -s * oldA.y + c * oldB.y, -s * oldA.z + c * oldB.z };
}

} // namespace

MinimalRasteriser::MinimalRasteriser(int width, int height, std::vector<Segment> segments)
    : width_(width)
    , height_(height)
    , segments_(std::move(segments))
    , pixels_(static_cast<std::size_t>(width) * height)
{
}

void MinimalRasteriser::draw(TColor background)
{
    std::fill(pixels_.begin(), pixels_.end(), TCanvas::toPixel(background));
    for (const Segment& s : segments_)
        line(s);
}

void MinimalRasteriser::redraw(const Scene& scene)
{
    std::fill(pixels_.begin(), pixels_.end(), TCanvas::toPixel(scene.background));
    tvektor richtung = scene.view.richtung, links = scene.view.links, oben = scene.view.oben;
    tvektor pos = scene.view.pos;
    const turtle_detail::Projection& projection = scene.projection;
    // The drawing position after clearing: where the origin shows.
    TPoint at { projection.column({ 0, 0, 0 }), projection.row({ 0, 0, 0 }) };
    const auto move = [&](double d, bool pen, TColor colour) {
        pos = { pos.x + richtung.x * d, pos.y + richtung.y * d, pos.z + richtung.z * d };
        const TPoint to { projection.column(pos), projection.row(pos) };
        if (pen)
            line(at, to, colour);
        // Follows with the pen up too, or the next line would start where the last drawn one
        // ended.
        at = to;
    };
    for (const tbefehl& b : *scene.records) {
        switch (b.befehl) {
        case 1:
            move(b.wert, b.stift, b.farbe);
            break;
        case 2:
            move(-b.wert, b.stift, b.farbe);
            break;
        case 3:
            turn(richtung, links, -b.wert);
            break;
        case 4:
            turn(richtung, links, b.wert);
            break;
        case 5:
            turn(oben, richtung, b.wert);
            break;
        case 6:
            turn(oben, richtung, -b.wert);
            break;
        case 7:
            turn(links, oben, b.wert);
            break;
        case 8:
            turn(links, oben, -b.wert);
            break;
        default:
            break;
        }
    }
    if (!scene.glyphShown)
        return;
    const double size = scene.glyphSize / projection.scale;
    // A triangle that starts in the middle of its base: half a side, two full ones, then the last
    // half, which closes the path. Its tip lies size * cos 30, about 0.87 size, ahead along
    // richtung.
    turn(richtung, links, -90);
    move(size / 2, true, scene.glyphColour);
    for (int side = 0; side < 2; ++side) {
        turn(richtung, links, 120);
        move(size, true, scene.glyphColour);
    }
    turn(richtung, links, 120);
    move(size / 2, true, scene.glyphColour);
}

void MinimalRasteriser::line(const Segment& s)
{
    const std::int64_t x0 = s.from.x, y0 = s.from.y, x1 = s.to.x, y1 = s.to.y;
    if (std::max(x0, x1) < 0 || std::min(x0, x1) >= width_ || std::max(y0, y1) < 0
        || std::min(y0, y1) >= height_)
        return;
    const std::uint32_t pixel = TCanvas::toPixel(s.colour);
    // With equal ends the test above has proved the pixel inside, and da would be 0 in the
    // divisions below.
    if (x0 == x1 && y0 == y1) {
        pixels_[static_cast<std::size_t>(y0 * width_ + x0)] = pixel;
        return;
    }
    const std::int64_t dx = x1 - x0, dy = y1 - y0;
    const bool xMajor = std::abs(dx) >= std::abs(dy);
    // Along the major axis a from a0 by sa, along the minor axis b from b0 by sb.
    const std::int64_t a0 = xMajor ? x0 : y0, b0 = xMajor ? y0 : x0;
    const std::int64_t da = std::abs(xMajor ? dx : dy), db = std::abs(xMajor ? dy : dx);
    const std::int64_t sa = (xMajor ? dx : dy) < 0 ? -1 : 1;
    const std::int64_t sb = (xMajor ? dy : dx) < 0 ? -1 : 1;
    const std::int64_t aSize = xMajor ? width_ : height_, bSize = xMajor ? height_ : width_;
    const std::int64_t aStride = xMajor ? 1 : width_, bStride = xMajor ? width_ : 1;

    // The steps whose major coordinate lies inside, then roughly those whose minor one does.
    std::int64_t first = sa > 0 ? -a0 : a0 - (aSize - 1);
    // With aSize 100, a0 = -5 and sa = 1 the steps inside are 5 to 104, before da cuts the end.
    std::int64_t last = sa > 0 ? aSize - 1 - a0 : a0;
    first = std::max<std::int64_t>(first, 0);
    last = std::min(last, da);
    // At db = 0 the minor coordinate is constant and already known to be inside. Otherwise the
    // range is kept one minor step wider on each side; the loop's own test drops the surplus.
    if (db > 0) {
        const double perMinor = static_cast<double>(da) / static_cast<double>(db);
        const double lo = sb > 0 ? -b0 : b0 - (bSize - 1);
        const double hi = sb > 0 ? bSize - 1 - b0 : b0;
        first = std::max(first, static_cast<std::int64_t>(std::floor((lo - 1) * perMinor)));
        last = std::min(last, static_cast<std::int64_t>(std::ceil((hi + 1) * perMinor)));
    }
    if (first > last)
        return;
    // The error term at the first step: b = b0 + sb * floor((2 u db + da) / (2 da)).
    const __int128 numerator = __int128(2) * first * db + da;
    std::int64_t minor = static_cast<std::int64_t>(numerator / (2 * da));
    // Stays in -2 da .. -1 between steps; as db <= da, b moves at most once per step. From (0,0)
    // to (4,2) it starts at 4 - 8 = -4, and the first step reaches 0, so b is 1 at u = 1.
    std::int64_t error = static_cast<std::int64_t>(numerator % (2 * da)) - 2 * da;
    std::int64_t a = a0 + sa * first;
    std::int64_t b = b0 + sb * minor;
    for (std::int64_t u = first; u <= last; ++u) {
        if (a >= 0 && a < aSize && b >= 0 && b < bSize)
            pixels_[static_cast<std::size_t>(a * aStride + b * bStride)] = pixel;
        a += sa;
        error += 2 * db;
        if (error >= 0) {
            error -= 2 * da;
            b += sb;
        }
    }
}
