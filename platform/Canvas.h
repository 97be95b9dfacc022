#pragma once

#include "platform/Colors.h"
#include "platform/HugePageAllocator.h"

#include <cstdint>
#include <vector>

struct TPoint
{
    int x, y;
};

struct TRect
{
    int Left, Top, Right, Bottom;
};

enum TBrushStyle { bsSolid, bsClear };
enum TCopyMode { SRCCOPY, SRCAND };

struct TPen
{
    TColor Color = clBlack;
};

struct TBrush
{
    TColor Color = clWhite;
    TBrushStyle Style = bsSolid;
};

class TBitmap;
class LineObserver;

// The 2D drawing surface of a TBitmap. It owns the pixels, so a bitmap can be copied and moved
// like any value. Pixels are stored row-major as 0xFFRRGGBB words, the layout of
// QImage::Format_RGB32, so the window can show them without a copy.
//
// Lines: LineTo sets both end pixels (the pixel at the drawing position and the pixel at the
// target). Every line is clipped to the picture before it is rasterised; the pixels it sets are
// exactly those of the unclipped line that fall inside the picture, whatever the coordinates
// in the int range, so a line looks the same whether or not it leaves the picture.
//
// The rasterisation, for a line from (x0, y0) to (x1, y1) with dx = x1 - x0, dy = y1 - y0:
// if |dx| >= |dy| the line is x-major and sets, for every x from x0 to x1 inclusive, with
// u = |x - x0|, the pixel (x, y0 + sign(dy) * floor((2 * u * |dy| + |dx|) / (2 * |dx|))),
// that is y0 + u * |dy| / |dx| towards y1, rounded to the nearest integer, an exact half
// rounded away from the start point (so A to B and B to A may differ where a half occurs).
// Otherwise the line is y-major and the same holds with x and y exchanged. A line of length 0
// sets the single pixel (x0, y0). The arithmetic is exact (64/128-bit integers), so
// coordinates anywhere in the int range are safe.
//
// Rectangles (CopyRect, BrushCopy) are half-open: Left <= x < Right, Top <= y < Bottom. A
// rectangle with Right <= Left or Bottom <= Top is empty and copies nothing. Scaling picks
// for every destination pixel the source pixel under its centre, column
// src.Left + floor((2 * (x - dest.Left) + 1) * srcWidth / (2 * destWidth)) and likewise the
// row; destination pixels whose source pixel lies outside the source picture stay as they were.
class TCanvas
{
public:
    TPen Pen;
    TBrush Brush;
    TCopyMode CopyMode = SRCCOPY;

    TPoint PenPos() const { return penPos_; }
    // Tells observer about the lines LineTo draws from now on (every line, or those touching the
    // picture, as the observer's reach says); nullptr stops it. A copy of the canvas starts
    // without one, so it never reports to an observer that has gone.
    void SetLineObserver(LineObserver* observer);
    void MoveTo(int x, int y) { penPos_ = { x, y }; }
    // Inline, so that the many lines of a replay that miss the picture cost no call.
    void LineTo(int x, int y)
    {
        if (LineTouches(penPos_, { x, y }))
            LineBetween(penPos_, { x, y }, Pen.Color);
        penPos_ = { x, y };
    }
    // Whether LineTo from `from` to `to` would draw anything or tell the observer.
    bool LineTouches(TPoint from, TPoint to) const
    {
        return lineObserver_.seesLinesBeside || !missesPicture(from, to);
    }
    // What MoveTo(from), Pen.Color = colour and LineTo(to) draw and tell the observer, for a
    // caller that keeps the pen's place and colour itself (a replay); PenPos and Pen stay.
    void LineBetween(TPoint from, TPoint to, TColor colour);
    bool HasLineObserver() const { return lineObserver_.observer != nullptr; }
    // Outlines with the pen and fills the inside with the brush (unless bsClear); covers the
    // pixels x1 <= x < x2, y1 <= y < y2, clipped to the picture.
    void Rectangle(int x1, int y1, int x2, int y2);
    // Copies rectangle src of source onto rectangle dest of this canvas, scaled to fit
    // (nearest neighbour), combining each pixel by CopyMode.
    void CopyRect(TRect dest, const TCanvas& source, TRect src);
    // Like CopyRect in SRCCOPY mode, except for source pixels of the colour transparent: there
    // this canvas's brush colour is painted, or nothing when the brush style is bsClear.
    void BrushCopy(TRect dest, const TBitmap& source, TRect src, TColor transparent);
    // The pixel's colour as a TColor (top byte 0); 0 outside the picture.
    TColor Pixel(int x, int y) const;

    int Width() const { return width_; }
    int Height() const { return height_; }
    const std::uint32_t* Bits() const { return pixels_.data(); }
    std::uint32_t* Bits() { return pixels_.data(); }
    int BytesPerLine() const { return width_ * 4; }
    // Changes the size; existing pixels keep their place, new ones are white. Negative sizes
    // count as 0. A size that cannot be allocated throws (std::bad_alloc or std::length_error)
    // and leaves the picture as it was.
    void Resize(int width, int height);
    // Draws no pixels from now on: they are freed, the size stays (and may still change) and
    // lines are only told to the observer. For outputs made of lines alone (SVG, OBJ, a printed
    // page), which then need no memory for the picture whatever its size. Pixel reads 0, and
    // rectangles and copies from or onto such a canvas change nothing.
    void DropPixels();

    static constexpr std::uint32_t toPixel(TColor c) { return toArgb(c); }
    static constexpr TColor fromPixel(std::uint32_t p) { return fromArgb(p); }

private:
    // Whether the bounding box of the line from a to b lies wholly outside the picture (always
    // so for an empty picture).
    bool missesPicture(TPoint a, TPoint b) const
    {
        return (a.x < 0 && b.x < 0) || (a.x >= width_ && b.x >= width_) || (a.y < 0 && b.y < 0)
            || (a.y >= height_ && b.y >= height_);
    }
    // Sets the pixels x1 <= x < x2, y1 <= y < y2 that lie inside the picture.
    void fill(int x1, int y1, int x2, int y2, std::uint32_t pixel);
    // Sets the pixels of the line from `from` to `to` (see above) that lie inside the picture.
    void drawLine(TPoint from, TPoint to, std::uint32_t pixel);
    void drawHorizontal(std::int64_t xa, std::int64_t xb, std::int64_t y, std::uint32_t pixel);
    void drawVertical(std::int64_t x, std::int64_t ya, std::int64_t yb, std::uint32_t pixel);

    struct ObserverLink
    {
        LineObserver* observer = nullptr;
        // Whether the observer is told about lines beside the picture too.
        bool seesLinesBeside = false;
        ObserverLink() = default;
        ObserverLink(const ObserverLink&) { }
        ObserverLink& operator=(const ObserverLink&) { return *this; }
    };

    using Pixels = std::vector<std::uint32_t, HugePageAllocator<std::uint32_t>>;
    Pixels pixels_;
    int width_ = 0;
    int height_ = 0;
    TPoint penPos_ { 0, 0 };
    bool pixelsKept_ = true;
    ObserverLink lineObserver_;
};
