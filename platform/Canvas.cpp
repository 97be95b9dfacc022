#include "platform/Canvas.h"

#include "platform/Bitmap.h"
#include "platform/Int128.h"
#include "platform/LineObserver.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <utility>
#include <vector>

// Everything below may be moved by a benchmark build that compares layouts.
#include "platform/LayoutShift.h"

namespace {

using std::int64_t;
using std::uint32_t;

constexpr uint32_t whitePixel = TCanvas::toPixel(clWhite);

// The compiler's own 128-bit integer where it has one (it is faster); the portable one gives the
// same results where it has none, as on 32-bit targets.
#if defined(__SIZEOF_INT128__)
using Wide128 = __int128;
#else
using Wide128 = Int128;
#endif

// Below this length the setup arithmetic of a line fits in 64 bits; longer lines use 128 bits.
constexpr int64_t narrowLimit = int64_t { 1 } << 30;

constexpr int64_t signOf(int64_t v)
{
    return v < 0 ? -1 : 1;
}
constexpr int64_t absOf(int64_t v)
{
    return v < 0 ? -v : v;
}

// A line described along its major axis (the one it advances on by one pixel per step) and its
// minor axis. After u steps the line is at major a0 + sa * u and minor b0 + sb * m(u), with
// m(u) = floor((2 * u * db + da) / (2 * da)).
struct AxisLine
{
    int64_t a0, b0; // start on the major and minor axis
    int64_t sa, sb; // direction along each axis, +1 or -1
    int64_t da, db; // length along each axis, 0 <= db <= da, 0 < da
    int64_t majorSize, minorSize; // picture extent along each axis
    int64_t majorStride, minorStride; // distance in the buffer of one pixel along each axis
};

// The steps first..last of a line that lie inside the picture; empty when first > last.
struct StepRange
{
    int64_t first, last;
};

// The smallest step u >= 0 with m(u) >= k, or da + 1 when no step of the line gets there.
// m(u) >= k  <=>  2 * u * db + da >= 2 * k * da  <=>  u >= (2k - 1) * da / (2 * db).
template<class Wide> int64_t firstStepReaching(const AxisLine& line, int64_t k)
{
    if (k <= 0)
        return 0;
    if (k > line.db)
        return line.da + 1;
    const Wide numerator = Wide(2 * k - 1) * Wide(line.da);
    const Wide denominator = Wide(2) * Wide(line.db);
    return static_cast<int64_t>((numerator + denominator - 1) / denominator);
}

// Range of steps u whose pixel is inside the picture. The major coordinate is linear in u and
// m(u) is non-decreasing, so each axis allows one interval of steps.
template<class Wide> StepRange visibleSteps(const AxisLine& line)
{
    const int64_t majorLo = line.sa > 0 ? -line.a0 : line.a0 - (line.majorSize - 1);
    const int64_t majorHi = line.sa > 0 ? line.majorSize - 1 - line.a0 : line.a0;
    const int64_t minorLo = line.sb > 0 ? -line.b0 : line.b0 - (line.minorSize - 1);
    const int64_t minorHi = line.sb > 0 ? line.minorSize - 1 - line.b0 : line.b0;
    return { std::max({ int64_t { 0 }, majorLo, firstStepReaching<Wide>(line, minorLo) }),
             std::min({ line.da, majorHi, firstStepReaching<Wide>(line, minorHi + 1) - 1 }) };
}

// m(u) and the remainder of its division, the Bresenham error term at step u.
template<class Wide> std::pair<int64_t, int64_t> minorAt(const AxisLine& line, int64_t u)
{
    if (u == 0)
        return { 0, line.da };
    const Wide numerator = Wide(2) * Wide(u) * Wide(line.db) + Wide(line.da);
    const Wide denominator = Wide(2) * Wide(line.da);
    return { static_cast<int64_t>(numerator / denominator),
             static_cast<int64_t>(numerator % denominator) };
}

// One pixel step of the walk below. The error is kept offset by -errorWrap, so a step onto the
// next minor row or column is a sign test. The compiler makes that test a branch; on the
// benchmark drawings this was faster than a step chosen by a mask, which makes every pixel wait
// for the error of the one before.
inline void stepLine(uint32_t*& p, std::ptrdiff_t straightStep, std::ptrdiff_t diagonalStep,
                     int64_t& error, int64_t errorStep, int64_t errorWrap, uint32_t pixel)
{
    error += errorStep;
    std::ptrdiff_t step = straightStep;
    if (error >= 0) {
        error -= errorWrap;
        step = diagonalStep;
    }
    p += step;
    *p = pixel;
}

// Sets the pixel at p and the n pixels that follow it along the line, two per round, which
// halves the loop's own work.
inline void walkLine(uint32_t* p, int64_t n, std::ptrdiff_t straightStep,
                     std::ptrdiff_t diagonalStep, int64_t error, int64_t errorStep,
                     int64_t errorWrap, uint32_t pixel)
{
    *p = pixel;
    for (; n >= 2; n -= 2) {
        stepLine(p, straightStep, diagonalStep, error, errorStep, errorWrap, pixel);
        stepLine(p, straightStep, diagonalStep, error, errorStep, errorWrap, pixel);
    }
    if (n > 0)
        stepLine(p, straightStep, diagonalStep, error, errorStep, errorWrap, pixel);
}

template<class Wide> void rasterise(const AxisLine& line, uint32_t* pixels, uint32_t pixel)
{
    const StepRange steps = visibleSteps<Wide>(line);
    if (steps.first > steps.last)
        return;
    const auto [minor, error] = minorAt<Wide>(line, steps.first);
    const int64_t a = line.a0 + line.sa * steps.first;
    const int64_t b = line.b0 + line.sb * minor;
    const std::ptrdiff_t majorStep = line.sa * line.majorStride;
    const std::ptrdiff_t minorStep = line.sb * line.minorStride;
    walkLine(pixels + (a * line.majorStride + b * line.minorStride), steps.last - steps.first,
             majorStep, majorStep + minorStep, error - 2 * line.da, 2 * line.db, 2 * line.da,
             pixel);
}

AxisLine axisLine(int64_t x0, int64_t y0, int64_t x1, int64_t y1, int64_t width, int64_t height)
{
    const int64_t dx = x1 - x0;
    const int64_t dy = y1 - y0;
    if (absOf(dx) >= absOf(dy))
        return { x0, y0, signOf(dx), signOf(dy), absOf(dx), absOf(dy), width, height, 1, width };
    return { y0, x0, signOf(dy), signOf(dx), absOf(dy), absOf(dx), height, width, width, 1 };
}

// Lines whose both ends lie inside the picture, the common case of a redraw: every step is
// visible, the coordinates and their differences fit in int, and no clipping is needed.
//
// An x-major line with 2 * db <= da sets, in each of the db + 1 rows it crosses, a run of
// pixels; those are written a block at a time. Row k holds the steps U(k) .. U(k + 1) - 1,
// where U(0) = 0, U(db + 1) = da + 1 and, for 1 <= k <= db, U(k) = ceil((2k - 1) * da / (2 * db)),
// the first step whose minor coordinate reaches k. With q = floor(da / db) >= 2, the middle
// rows hold q or q + 1 pixels, the first and the last between q / 2 and q / 2 + 1.
//
// U(k) is the floor of X(k) = ((2k - 1) * da + 2 * db - 1) / (2 * db), a fraction whose part after
// the point is at most 1 - 1 / (2 * db). With r = ceil(2^32 / db), C = da * r and
// B = 2^32 - floor((da + 1) * r / 2), k * C + B lies at or above 2^32 * X(k), by less than
// k * da + 1 <= db * da + 1, which for da < runLimit stays below 2^32 / (2 * db). So
// U(k) = floor((k * C + B) / 2^32) exactly (checked for every such line), each boundary is one
// addition and one shift, and q = floor(C / 2^32).
constexpr int64_t runLimit = 1024;

constexpr std::array<uint64_t, runLimit> makeReciprocals()
{
    std::array<uint64_t, runLimit> r {};
    for (uint64_t d = 1; d < runLimit; ++d)
        r[d] = ((uint64_t { 1 } << 32) + d - 1) / d;
    return r;
}

// ceil(2^32 / d) for 0 < d < runLimit.
constexpr std::array<uint64_t, runLimit> reciprocals = makeReciprocals();

// Four and two pixels, each written by one store.
typedef uint32_t PixelBlock __attribute__((vector_size(16)));
typedef uint32_t PixelPair __attribute__((vector_size(8)));

// Sets the n pixels from p on; n is 1, 2 or a multiple of 4.
template<int n> inline void setPixels(uint32_t* p, PixelBlock block)
{
    if constexpr (n == 1) {
        *p = block[0];
    } else if constexpr (n == 2) {
        const PixelPair pair = { block[0], block[0] };
        std::memcpy(p, &pair, sizeof pair);
    } else {
        for (int i = 0; i < n; i += 4)
            std::memcpy(p + i, &block, sizeof block);
    }
}

// Sets the run first .. last of one row, which holds between n and 2n pixels: n from each end.
template<int n> inline void setRun(uint32_t* first, uint32_t* last, PixelBlock block)
{
    setPixels<n>(first, block);
    setPixels<n>(last - (n - 1), block);
}

// An x-major line inside the picture with 0 < 2 * db <= da < runLimit, by rows.
struct RowRuns
{
    uint32_t* start; // the start pixel
    std::ptrdiff_t rowStep; // from one row of the line to the next
    int64_t da, db;
    int64_t boundary; // C + B: U(1) in its upper 32 bits
    int64_t boundaryStep; // C
};

// The pixels of steps a .. b (a <= b) in the row whose step 0 lies at `row`, leftmost first.
template<int sa>
inline std::pair<uint32_t*, uint32_t*> stepsOfRow(uint32_t* row, int64_t a, int64_t b)
{
    if constexpr (sa > 0)
        return { row + a, row + b };
    else
        return { row - b, row - a };
}

// Writes the runs of a line with q in [n, 2n - 1] moving by sa along x: the middle runs hold
// between n and 2n pixels, the first and the last between n / 2 and n. The row loop has no
// branch but its own: every run is two stores.
template<int n, int sa> void setRowRuns(const RowRuns& line, uint32_t pixel)
{
    const PixelBlock block = { pixel, pixel, pixel, pixel };
    uint32_t* row = line.start;
    int64_t boundary = line.boundary;
    int64_t u = boundary >> 32;
    const auto [firstPixel, lastPixel] = stepsOfRow<sa>(row, 0, u - 1);
    setRun<n / 2>(firstPixel, lastPixel, block);
    for (int64_t k = 1; k < line.db; ++k) {
        row += line.rowStep;
        boundary += line.boundaryStep;
        const int64_t next = boundary >> 32;
        const auto [first, last] = stepsOfRow<sa>(row, u, next - 1);
        setRun<n>(first, last, block);
        u = next;
    }
    row += line.rowStep;
    const auto [first, last] = stepsOfRow<sa>(row, u, line.da);
    setRun<n / 2>(first, last, block);
}

// The same for runs of 32 pixels or more.
template<int sa> void setLongRowRuns(const RowRuns& line, uint32_t pixel)
{
    uint32_t* row = line.start;
    int64_t boundary = line.boundary;
    int64_t u = 0;
    for (int64_t k = 0; k <= line.db; ++k) {
        const int64_t next = k < line.db ? boundary >> 32 : line.da + 1;
        const auto [first, last] = stepsOfRow<sa>(row, u, next - 1);
        std::fill(first, last + 1, pixel);
        boundary += line.boundaryStep;
        u = next;
        row += line.rowStep;
    }
}

using RowRunWriter = void (*)(const RowRuns&, uint32_t);

// By direction along x (left, right) and by the bit width of q less 2 (q = 2 .. 31, 32 and
// more).
constexpr RowRunWriter rowRunWriters[2][5] = {
    { setRowRuns<2, -1>, setRowRuns<4, -1>, setRowRuns<8, -1>, setRowRuns<16, -1>,
      setLongRowRuns<-1> },
    { setRowRuns<2, 1>, setRowRuns<4, 1>, setRowRuns<8, 1>, setRowRuns<16, 1>, setLongRowRuns<1> },
};

void drawRowRuns(uint32_t* start, std::ptrdiff_t rowStep, int64_t da, int64_t db, bool rightwards,
                 uint32_t pixel)
{
    const int64_t r = static_cast<int64_t>(reciprocals[static_cast<std::size_t>(db)]);
    const int64_t step = da * r;
    const int64_t offset = (int64_t { 1 } << 32) - (((da + 1) * r) >> 1);
    const auto q = static_cast<uint64_t>(step >> 32);
    const auto sizeClass = std::min<uint64_t>(std::bit_width(q), 6) - 2;
    rowRunWriters[rightwards ? 1 : 0][sizeClass]({ start, rowStep, da, db, step + offset, step },
                                                 pixel);
}

// Sets the pixels of a line whose both ends lie inside the picture.
void drawInside(uint32_t* pixels, int64_t width, TPoint from, TPoint to, uint32_t pixel)
{
    const int dx = to.x - from.x;
    const int dy = to.y - from.y;
    const int64_t adx = dx < 0 ? -int64_t { dx } : dx;
    const int64_t ady = dy < 0 ? -int64_t { dy } : dy;
    uint32_t* start = pixels + (from.y * width + from.x);
    const std::ptrdiff_t sx = dx < 0 ? -1 : 1;
    const std::ptrdiff_t sy = dy < 0 ? -width : width;
    if (adx < ady) {
        walkLine(start, ady, sy, sx + sy, -ady, 2 * adx, 2 * ady, pixel);
    } else if (ady == 0) {
        std::fill(dx < 0 ? start + dx : start, (dx < 0 ? start : start + dx) + 1, pixel);
    } else if (2 * ady <= adx && adx < runLimit) {
        drawRowRuns(start, sy, adx, ady, dx > 0, pixel);
    } else {
        walkLine(start, adx, sx, sx + sy, -adx, 2 * ady, 2 * adx, pixel);
    }
}

// A picture's pixels as the scaling copy reads (const) or writes them.
template<class Pixel> struct PixelView
{
    Pixel* data;
    int64_t width, height;
};

bool isEmpty(const TRect& r)
{
    return r.Right <= r.Left || r.Bottom <= r.Top;
}

// The source coordinate under the centre of destination pixel `offset` of a span of `destSize`
// pixels mapped onto `srcSize` pixels starting at `srcStart`.
int64_t sourceCoordinate(int64_t offset, int64_t destSize, int64_t srcStart, int64_t srcSize)
{
    const Wide128 scaled = (Wide128(2) * offset + 1) * srcSize / (Wide128(2) * destSize);
    return srcStart + static_cast<int64_t>(scaled);
}

// Copies rectangle src of `source` onto rectangle dest of `target`, scaled to fit (nearest
// neighbour), applying combine(destinationPixel&, sourcePixel) to every pixel that lies in both
// pictures.
template<class Combine>
void copyScaled(PixelView<uint32_t> target, TRect dest, PixelView<const uint32_t> source, TRect src,
                Combine combine)
{
    if (isEmpty(dest) || isEmpty(src) || target.width == 0 || target.height == 0)
        return;
    const int64_t destW = int64_t { dest.Right } - dest.Left;
    const int64_t destH = int64_t { dest.Bottom } - dest.Top;
    const int64_t srcW = int64_t { src.Right } - src.Left;
    const int64_t srcH = int64_t { src.Bottom } - src.Top;
    const int64_t xFirst = std::max<int64_t>(dest.Left, 0);
    const int64_t xEnd = std::min<int64_t>(dest.Right, target.width);
    const int64_t yFirst = std::max<int64_t>(dest.Top, 0);
    const int64_t yEnd = std::min<int64_t>(dest.Bottom, target.height);
    if (xFirst >= xEnd || yFirst >= yEnd)
        return;

    // Source column of every visible destination column, -1 where it is off the source.
    std::vector<int64_t> columns(static_cast<std::size_t>(xEnd - xFirst));
    for (int64_t x = xFirst; x < xEnd; ++x) {
        const int64_t sx = sourceCoordinate(x - dest.Left, destW, src.Left, srcW);
        columns[static_cast<std::size_t>(x - xFirst)] = (sx >= 0 && sx < source.width) ? sx : -1;
    }
    for (int64_t y = yFirst; y < yEnd; ++y) {
        const int64_t sy = sourceCoordinate(y - dest.Top, destH, src.Top, srcH);
        if (sy < 0 || sy >= source.height)
            continue;
        uint32_t* targetRow = target.data + y * target.width;
        const uint32_t* sourceRow = source.data + sy * source.width;
        for (int64_t x = xFirst; x < xEnd; ++x) {
            const int64_t sx = columns[static_cast<std::size_t>(x - xFirst)];
            if (sx >= 0)
                combine(targetRow[x], sourceRow[sx]);
        }
    }
}

} // namespace

[[gnu::flatten]] void TCanvas::SetLineObserver(LineObserver* observer)
{
    lineObserver_.observer = observer;
    lineObserver_.seesLinesBeside
        = observer != nullptr && observer->reach() == LineObserver::Reach::everyLine;
}

void TCanvas::LineBetween(TPoint from, TPoint to, TColor colour)
{
    if (lineObserver_.observer != nullptr)
        lineObserver_.observer->lineDrawn(from, to, colour);
    if (pixelsKept_)
        drawLine(from, to, toPixel(colour));
}

void TCanvas::drawLine(TPoint from, TPoint to, uint32_t pixel)
{
    const auto inside = [this](TPoint p) {
        return static_cast<unsigned>(p.x) < static_cast<unsigned>(width_)
            && static_cast<unsigned>(p.y) < static_cast<unsigned>(height_);
    };
    if (inside(from) && inside(to)) {
        drawInside(pixels_.data(), width_, from, to, pixel);
        return;
    }
    const int64_t x0 = from.x, y0 = from.y, x1 = to.x, y1 = to.y;
    // Lines whose bounding box misses the picture (and every line on an empty picture).
    if (std::max(x0, x1) < 0 || std::min(x0, x1) >= width_ || std::max(y0, y1) < 0
        || std::min(y0, y1) >= height_)
        return;
    if (y0 == y1) {
        drawHorizontal(std::min(x0, x1), std::max(x0, x1), y0, pixel);
        return;
    }
    if (x0 == x1) {
        drawVertical(x0, std::min(y0, y1), std::max(y0, y1), pixel);
        return;
    }
    const AxisLine line = axisLine(x0, y0, x1, y1, width_, height_);
    if (line.da < narrowLimit)
        rasterise<int64_t>(line, pixels_.data(), pixel);
    else
        rasterise<Wide128>(line, pixels_.data(), pixel);
}

// xa <= xb and y is inside the picture; the span may stick out on either side.
void TCanvas::drawHorizontal(int64_t xa, int64_t xb, int64_t y, uint32_t pixel)
{
    const int64_t first = std::max<int64_t>(xa, 0);
    const int64_t last = std::min<int64_t>(xb, width_ - 1);
    std::fill(pixels_.data() + y * width_ + first, pixels_.data() + y * width_ + last + 1, pixel);
}

// ya <= yb and x is inside the picture; the span may stick out at the top or bottom.
void TCanvas::drawVertical(int64_t x, int64_t ya, int64_t yb, uint32_t pixel)
{
    const int64_t first = std::max<int64_t>(ya, 0);
    const int64_t last = std::min<int64_t>(yb, height_ - 1);
    uint32_t* p = pixels_.data() + first * width_ + x;
    *p = pixel;
    for (int64_t n = last - first; n > 0; --n) {
        p += width_;
        *p = pixel;
    }
}

void TCanvas::fill(int x1, int y1, int x2, int y2, uint32_t pixel)
{
    const int64_t first = std::max(x1, 0);
    const int64_t end = std::min(x2, width_);
    if (first >= end || !pixelsKept_)
        return;
    for (int64_t y = std::max(y1, 0); y < std::min(y2, height_); ++y) {
        uint32_t* row = pixels_.data() + y * width_;
        std::fill(row + first, row + end, pixel);
    }
}

void TCanvas::Rectangle(int x1, int y1, int x2, int y2)
{
    if (x1 > x2)
        std::swap(x1, x2);
    if (y1 > y2)
        std::swap(y1, y2);
    if (x1 == x2 || y1 == y2)
        return;
    // x1 < x2 and y1 < y2 here, so neither +1 nor -1 can overflow.
    if (Brush.Style != bsClear)
        fill(x1 + 1, y1 + 1, x2 - 1, y2 - 1, toPixel(Brush.Color));
    const uint32_t pen = toPixel(Pen.Color);
    fill(x1, y1, x2, y1 + 1, pen);
    fill(x1, y2 - 1, x2, y2, pen);
    fill(x1, y1, x1 + 1, y2, pen);
    fill(x2 - 1, y1, x2, y2, pen);
}

void TCanvas::CopyRect(TRect dest, const TCanvas& source, TRect src)
{
    if (!pixelsKept_ || !source.pixelsKept_)
        return;
    // Copying a picture onto itself reads from a snapshot, so no pixel is read after it was
    // overwritten.
    Pixels snapshot;
    const uint32_t* sourcePixels = source.pixels_.data();
    if (&source == this) {
        snapshot = pixels_;
        sourcePixels = snapshot.data();
    }
    const PixelView<uint32_t> target { pixels_.data(), width_, height_ };
    const PixelView<const uint32_t> from { sourcePixels, source.width_, source.height_ };
    if (CopyMode == SRCAND)
        copyScaled(target, dest, from, src, [](uint32_t& d, uint32_t s) { d &= s; });
    else
        copyScaled(target, dest, from, src, [](uint32_t& d, uint32_t s) { d = s; });
}

void TCanvas::BrushCopy(TRect dest, const TBitmap& source, TRect src, TColor transparent)
{
    const TCanvas& canvas = source.Canvas();
    if (!pixelsKept_ || !canvas.pixelsKept_)
        return;
    Pixels snapshot;
    const uint32_t* sourcePixels = canvas.pixels_.data();
    if (&canvas == this) {
        snapshot = pixels_;
        sourcePixels = snapshot.data();
    }
    const PixelView<uint32_t> target { pixels_.data(), width_, height_ };
    const PixelView<const uint32_t> from { sourcePixels, canvas.width_, canvas.height_ };
    const uint32_t hole = toPixel(transparent);
    if (Brush.Style == bsClear) {
        copyScaled(target, dest, from, src, [hole](uint32_t& d, uint32_t s) {
            if (s != hole)
                d = s;
        });
    } else {
        const uint32_t brush = toPixel(Brush.Color);
        copyScaled(target, dest, from, src,
                   [hole, brush](uint32_t& d, uint32_t s) { d = (s == hole) ? brush : s; });
    }
}

TColor TCanvas::Pixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width_ || y >= height_ || !pixelsKept_)
        return 0;
    return fromPixel(pixels_[static_cast<std::size_t>(y) * width_ + x]);
}

void TCanvas::Resize(int width, int height)
{
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (width == width_ && height == height_)
        return;
    if (!pixelsKept_) {
        width_ = width;
        height_ = height;
        return;
    }
    // The count of pixels can exceed size_t where it has 32 bits.
    if (height > 0
        && static_cast<std::size_t>(width)
            > std::numeric_limits<std::size_t>::max() / static_cast<std::size_t>(height))
        throw std::length_error("picture size");
    // Built aside and swapped in, so a failed allocation leaves the picture as it was.
    Pixels resized(static_cast<std::size_t>(width) * height, whitePixel);
    const int keptWidth = std::min(width, width_);
    const int keptHeight = std::min(height, height_);
    for (int y = 0; keptWidth > 0 && y < keptHeight; ++y)
        std::copy_n(pixels_.data() + static_cast<std::size_t>(y) * width_, keptWidth,
                    resized.data() + static_cast<std::size_t>(y) * width);
    pixels_.swap(resized);
    width_ = width;
    height_ = height;
}

void TCanvas::DropPixels()
{
    Pixels().swap(pixels_);
    pixelsKept_ = false;
}
