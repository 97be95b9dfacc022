#pragma once

#include "bench/Segments.h"
#include "commands/Befehl.h"
#include "turtle/Pumo_U.h"

#include <cstdint>
#include <vector>

// The yardstick a plain program would write. Its lines: Bresenham's, one pixel per step with a
// test whether it lies inside the picture, the steps outside skipped by a clip of the line's
// range in doubles; they set the pixels the canvas sets (both ends, an exact half away from the
// start). Its redraw: every turn's cosine and sine computed afresh, every move projected and
// drawn at once, then the glyph, so its picture is the window's; nothing of the engine's or the
// canvas's speed is in it.
class MinimalRasteriser
{
public:
    MinimalRasteriser(int width, int height, std::vector<Segment> segments);

    // Fills the picture with the background, then draws every segment in order.
    void draw(TColor background);

    // What the list's picture shows after a redraw.
    struct Scene
    {
        const std::vector<tbefehl>* records;
        tpumo view; // axes and position
        turtle_detail::Projection projection;
        TColor background;
        TColor glyphColour;
        double glyphSize; // on the picture
        bool glyphShown;
    };
    // Fills the picture with the background and replays the records plainly, then the glyph.
    void redraw(const Scene& scene);

    const std::vector<std::uint32_t>& pixels() const { return pixels_; }
    std::size_t segmentCount() const { return segments_.size(); }

private:
    void line(const Segment& s);
    void line(TPoint from, TPoint to, TColor colour) { line(Segment { from, to, colour }); }

    int width_, height_;
    std::vector<Segment> segments_;
    std::vector<std::uint32_t> pixels_;
};
