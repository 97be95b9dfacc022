#include "platform/Bitmap.h"
#include "tests/platform/PixelArt.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// Every coordinate and difference of int coordinates fits in 64 bits; only the product in the
// rounding rule does not, so the reference divides it in pieces (it must build without __int128).
using Int64 = std::int64_t;

constexpr std::uint32_t white = TCanvas::toPixel(clWhite);
constexpr std::uint32_t ink = TCanvas::toPixel(clBlack);

Int64 abs64(Int64 v)
{
    return v < 0 ? -v : v;
}

// floor((2 * u * db + da) / (2 * da)) for 0 <= u, db <= da < 2^33: with u = uh * 2^16 + ul the
// numerator is A * 2^16 + B, A = 2 * uh * db, B = 2 * ul * db + da, and floor(N / D) is
// floor(A / D) * 2^16 + floor(((A mod D) * 2^16 + B) / D); no term leaves 63 bits.
Int64 roundedMinorStep(Int64 u, Int64 db, Int64 da)
{
    const Int64 d = 2 * da;
    const Int64 a = 2 * (u >> 16) * db;
    const Int64 b = 2 * (u & 0xFFFF) * db + da;
    return (a / d) * 65536 + ((a % d) * 65536 + b) / d;
}

// The documented rule evaluated pixel by pixel: for every major coordinate inside the picture
// and between the ends, the minor coordinate is b0 + sign * floor((2u|db| + |da|) / (2|da|)).
std::vector<std::uint32_t> referenceLine(int width, int height, TPoint from, TPoint to)
{
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height, white);
    const Int64 dx = Int64(to.x) - from.x;
    const Int64 dy = Int64(to.y) - from.y;
    const bool xMajor = abs64(dx) >= abs64(dy);
    const Int64 a0 = xMajor ? from.x : from.y;
    const Int64 a1 = xMajor ? to.x : to.y;
    const Int64 b0 = xMajor ? from.y : from.x;
    const Int64 da = abs64(xMajor ? dx : dy);
    const Int64 db = xMajor ? dy : dx;
    const int majorSize = xMajor ? width : height;
    const int minorSize = xMajor ? height : width;
    for (int a = 0; a < majorSize; ++a) {
        if (a < std::min(a0, a1) || a > std::max(a0, a1))
            continue;
        const Int64 u = abs64(a - a0);
        const Int64 m = da == 0 ? 0 : roundedMinorStep(u, abs64(db), da);
        const Int64 b = db < 0 ? b0 - m : b0 + m;
        if (b < 0 || b >= minorSize)
            continue;
        const int x = xMajor ? a : static_cast<int>(b);
        const int y = xMajor ? static_cast<int>(b) : a;
        pixels[static_cast<std::size_t>(y) * width + x] = ink;
    }
    return pixels;
}

std::string describe(TPoint from, TPoint to)
{
    std::ostringstream s;
    s << "(" << from.x << ", " << from.y << ") -> (" << to.x << ", " << to.y << ")";
    return s.str();
}

// Draws the line on a fresh white picture and compares it with the reference; returns false
// (after reporting) on the first difference.
bool matchesReference(int width, int height, TPoint from, TPoint to)
{
    TBitmap bitmap;
    bitmap.SetSize(width, height);
    bitmap.Canvas().MoveTo(from.x, from.y);
    bitmap.Canvas().LineTo(to.x, to.y);
    const std::vector<std::uint32_t> expected = referenceLine(width, height, from, to);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::uint32_t got = bitmap.Bits()[y * width + x];
            const std::uint32_t want = expected[static_cast<std::size_t>(y) * width + x];
            if (got != want) {
                ADD_FAILURE() << "line " << describe(from, to) << " on " << width << " x " << height
                              << ": pixel (" << x << ", " << y << ") is " << std::hex << got
                              << ", expected " << want;
                return false;
            }
        }
    }
    return true;
}

int clampToInt(Int64 v)
{
    return static_cast<int>(std::clamp<Int64>(v, INT_MIN, INT_MAX));
}

// Kinds of random lines; each picks its two end points from the generator.
enum class LineKind {
    NearPicture, // both ends within a margin around the picture
    OneEndFar, // one end near the picture, one anywhere in the int range
    BothFar, // both ends anywhere in the int range
    FarThroughPicture, // both ends far away, the line passing through the picture
    Horizontal,
    Vertical,
    SinglePoint,
};

struct LineMaker
{
    std::mt19937_64 random;
    int width, height;

    int between(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); }
    int anyInt() { return between(INT_MIN, INT_MAX); }
    TPoint near() { return { between(-20, width + 20), between(-20, height + 20) }; }
    TPoint anywhere() { return { anyInt(), anyInt() }; }
    // A far end point at a random slope, and its mirror image through a point of the picture.
    void throughPicture(TPoint& from, TPoint& to)
    {
        const TPoint centre { between(0, width - 1), between(0, height - 1) };
        const int spread = between(0, 31);
        const Int64 minorOffset = spread == 31 ? anyInt() : between(-(1 << spread), 1 << spread);
        const bool xMajor = between(0, 1) == 0;
        from = xMajor ? TPoint { anyInt(), clampToInt(centre.y + minorOffset) }
                      : TPoint { clampToInt(centre.x + minorOffset), anyInt() };
        to = { clampToInt(2 * Int64(centre.x) - from.x), clampToInt(2 * Int64(centre.y) - from.y) };
    }

    void make(LineKind kind, TPoint& from, TPoint& to)
    {
        switch (kind) {
        case LineKind::NearPicture:
            from = near();
            to = near();
            return;
        case LineKind::OneEndFar:
            from = near();
            to = anywhere();
            return;
        case LineKind::BothFar:
            from = anywhere();
            to = anywhere();
            return;
        case LineKind::FarThroughPicture:
            throughPicture(from, to);
            return;
        case LineKind::Horizontal:
            from = between(0, 1) ? near() : anywhere();
            to = { between(0, 1) ? anyInt() : near().x, from.y };
            if (between(0, 1))
                from.y = to.y = between(-2, height + 1);
            return;
        case LineKind::Vertical:
            from = between(0, 1) ? near() : anywhere();
            to = { from.x, between(0, 1) ? anyInt() : near().y };
            if (between(0, 1))
                from.x = to.x = between(-2, width + 1);
            return;
        case LineKind::SinglePoint:
            from = to = near();
            return;
        }
    }
};

struct RandomLineCase
{
    const char* name;
    LineKind kind;
};

constexpr RandomLineCase randomLineCases[] = {
    { "near the picture", LineKind::NearPicture },
    { "one end far away", LineKind::OneEndFar },
    { "both ends far away", LineKind::BothFar },
    { "far ends through the picture", LineKind::FarThroughPicture },
    { "horizontal", LineKind::Horizontal },
    { "vertical", LineKind::Vertical },
    { "single point", LineKind::SinglePoint },
};

struct PictureSize
{
    int width, height;
};

constexpr PictureSize pictureSizes[] = { { 40, 30 }, { 1, 1 }, { 3, 50 }, { 61, 2 } };

TEST(LineTo, SetsExactlyTheVisiblePixelsOfTheUnclippedLine)
{
    constexpr int linesPerCase = 3000;
    for (const PictureSize size : pictureSizes) {
        for (const RandomLineCase& c : randomLineCases) {
            SCOPED_TRACE(std::string(c.name) + " on " + std::to_string(size.width) + " x "
                         + std::to_string(size.height));
            LineMaker maker { std::mt19937_64(20240611u + static_cast<unsigned>(c.kind)),
                              size.width, size.height };
            for (int i = 0; i < linesPerCase; ++i) {
                TPoint from {}, to {};
                maker.make(c.kind, from, to);
                if (!matchesReference(size.width, size.height, from, to))
                    return;
            }
        }
    }
}

TEST(LineTo, ExtremeCoordinatesMatchReference)
{
    struct Case
    {
        TPoint from, to;
    };
    constexpr Case cases[] = {
        { { INT_MIN, INT_MIN }, { INT_MAX, INT_MAX } },
        { { INT_MAX, INT_MAX }, { INT_MIN, INT_MIN } },
        { { INT_MAX, INT_MIN }, { INT_MIN, INT_MAX } },
        { { -2000000000, 5 }, { 2000000000, 5 } },
        { { 7, INT_MIN }, { 7, INT_MAX } },
        { { INT_MIN, 0 }, { INT_MAX, 29 } },
        { { INT_MIN, 29 }, { INT_MAX, 0 } },
        { { 0, INT_MIN }, { 39, INT_MAX } },
        { { INT_MIN, 14 }, { 20, 15 } },
        { { INT_MAX, 16 }, { 20, 15 } },
        { { 20, 15 }, { INT_MIN + 3, INT_MAX - 5 } },
        { { -1, -1 }, { 40, 30 } },
        { { INT_MAX, INT_MAX }, { INT_MAX, INT_MAX } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(describe(c.from, c.to));
        EXPECT_TRUE(matchesReference(40, 30, c.from, c.to));
    }
}

// The pixels the documented rule gives for a line whose both ends lie inside the picture.
std::vector<TPoint> referencePixels(TPoint from, TPoint to)
{
    const Int64 dx = Int64(to.x) - from.x;
    const Int64 dy = Int64(to.y) - from.y;
    const bool xMajor = abs64(dx) >= abs64(dy);
    const Int64 da = abs64(xMajor ? dx : dy);
    const Int64 db = abs64(xMajor ? dy : dx);
    const int majorSign = (xMajor ? dx : dy) < 0 ? -1 : 1;
    const int minorSign = (xMajor ? dy : dx) < 0 ? -1 : 1;
    std::vector<TPoint> pixels;
    for (Int64 u = 0; u <= da; ++u) {
        const Int64 m = da == 0 ? 0 : roundedMinorStep(u, db, da);
        const int a = static_cast<int>((xMajor ? from.x : from.y) + majorSign * u);
        const int b = static_cast<int>((xMajor ? from.y : from.x) + minorSign * m);
        pixels.push_back(xMajor ? TPoint { a, b } : TPoint { b, a });
    }
    return pixels;
}

// Kinds of lines inside a large picture, long enough for every way the canvas has of drawing
// a line that does not need clipping.
enum class InsideKind {
    Anywhere, // both ends anywhere in the picture
    Short, // at most 40 pixels along either axis
    Shallow, // q = floor(da / db) near the edges of 2, 4, 8, 16, 32
    OnTheBorder, // ends on the first or last row or column
};

struct InsideLineMaker
{
    std::mt19937_64 random;
    int width, height;

    int between(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); }
    TPoint anywhere() { return { between(0, width - 1), between(0, height - 1) }; }
    TPoint onTheBorder()
    {
        switch (between(0, 3)) {
        case 0:
            return { 0, between(0, height - 1) };
        case 1:
            return { width - 1, between(0, height - 1) };
        case 2:
            return { between(0, width - 1), 0 };
        default:
            return { between(0, width - 1), height - 1 };
        }
    }
    // A line of the given extent along x and y in a random direction, placed at random.
    void place(int ax, int ay, TPoint& from, TPoint& to)
    {
        const int sx = between(0, 1) ? 1 : -1;
        const int sy = between(0, 1) ? 1 : -1;
        from = { between(0, width - 1 - ax), between(0, height - 1 - ay) };
        to = { from.x + ax, from.y + ay };
        if (sx < 0)
            std::swap(from.x, to.x);
        if (sy < 0)
            std::swap(from.y, to.y);
    }
    void shallow(TPoint& from, TPoint& to)
    {
        static constexpr int ratios[] = { 2, 3, 4, 7, 8, 15, 16, 31, 32, 33, 200 };
        const int q = ratios[between(0, std::size(ratios) - 1)];
        const int da = between(q, width - 1);
        const int db = std::clamp(da / q + between(-1, 1), 1, std::min(da, height - 1));
        if (between(0, 3) == 0)
            place(db, std::min(da, height - 1), from, to); // the same, y-major
        else
            place(da, db, from, to);
    }

    void make(InsideKind kind, TPoint& from, TPoint& to)
    {
        switch (kind) {
        case InsideKind::Anywhere:
            from = anywhere();
            to = anywhere();
            return;
        case InsideKind::Short:
            place(between(0, 40), between(0, 40), from, to);
            return;
        case InsideKind::Shallow:
            shallow(from, to);
            return;
        case InsideKind::OnTheBorder:
            from = onTheBorder();
            to = between(0, 1) ? onTheBorder() : anywhere();
            return;
        }
    }
};

struct InsideLineCase
{
    const char* name;
    InsideKind kind;
};

constexpr InsideLineCase insideLineCases[] = {
    { "anywhere", InsideKind::Anywhere },
    { "short", InsideKind::Short },
    { "shallow", InsideKind::Shallow },
    { "ends on the border", InsideKind::OnTheBorder },
};

// Lines inside a picture wider than 1024 pixels, drawn one after another: each must set its
// reference pixels, which are then made white again; after a batch the whole picture must be
// white, or some line set a pixel outside its reference. A failing batch is redrawn line by
// line on fresh pictures to name the line.
TEST(LineTo, LinesInsideALargePictureSetExactlyTheirReferencePixels)
{
    constexpr int width = 1100;
    constexpr int height = 600;
    constexpr int batches = 20;
    constexpr int linesPerBatch = 100;
    const std::vector<std::uint32_t> allWhite(static_cast<std::size_t>(width) * height, white);
    TBitmap bitmap;
    bitmap.SetSize(width, height);
    TCanvas& canvas = bitmap.Canvas();
    for (const InsideLineCase& c : insideLineCases) {
        SCOPED_TRACE(c.name);
        InsideLineMaker maker { std::mt19937_64(20261216u + static_cast<unsigned>(c.kind)), width,
                                height };
        for (int batch = 0; batch < batches; ++batch) {
            std::vector<std::pair<TPoint, TPoint>> lines;
            for (int i = 0; i < linesPerBatch; ++i) {
                TPoint from {}, to {};
                maker.make(c.kind, from, to);
                lines.emplace_back(from, to);
                canvas.MoveTo(from.x, from.y);
                canvas.LineTo(to.x, to.y);
                for (const TPoint p : referencePixels(from, to)) {
                    std::uint32_t& pixel = canvas.Bits()[p.y * width + p.x];
                    if (pixel != ink) {
                        ADD_FAILURE() << "line " << describe(from, to) << " misses pixel (" << p.x
                                      << ", " << p.y << ")";
                        return;
                    }
                    pixel = white;
                }
            }
            if (!std::equal(allWhite.begin(), allWhite.end(), canvas.Bits())) {
                for (const auto& [from, to] : lines)
                    if (!matchesReference(width, height, from, to))
                        return;
                ADD_FAILURE() << "a batch left pixels that no single line sets";
                return;
            }
        }
    }
}

// The rule spelled out on small lines: an exact half rounds away from the start point, and
// both end pixels are set.
TEST(LineTo, RoundsHalvesAwayFromTheStartAndSetsBothEnds)
{
    struct Case
    {
        const char* name;
        TPoint from, to;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        { "x-major, down", { 0, 0 }, { 4, 1 }, { "KK...", "..KKK" } },
        { "x-major, the same line reversed", { 4, 1 }, { 0, 0 }, { "KKK..", "...KK" } },
        { "x-major, left and down", { 4, 0 }, { 0, 2 }, { "....K", "..KK.", "KK..." } },
        { "y-major", { 0, 0 }, { 1, 4 }, { "K.", "K.", ".K", ".K", ".K" } },
        { "y-major, up and left", { 1, 4 }, { 0, 0 }, { "K.", "K.", "K.", ".K", ".K" } },
        { "diagonal", { 0, 0 }, { 2, 2 }, { "K..", ".K.", "..K" } },
        { "no half", { 0, 0 }, { 3, 1 }, { "KK..", "..KK" } },
        { "single point", { 1, 1 }, { 1, 1 }, { "...", ".K.", "..." } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TBitmap bitmap;
        bitmap.SetSize(static_cast<int>(c.expected.front().size()),
                       static_cast<int>(c.expected.size()));
        bitmap.Canvas().MoveTo(c.from.x, c.from.y);
        bitmap.Canvas().LineTo(c.to.x, c.to.y);
        EXPECT_EQ(pixelart::rowsOf(bitmap), c.expected);
    }
}

TEST(LineTo, ContinuesFromTheEndOfTheLastLineInThePenColour)
{
    TBitmap bitmap;
    bitmap.SetSize(4, 3);
    TCanvas& canvas = bitmap.Canvas();
    canvas.MoveTo(1, 0);
    canvas.Pen.Color = clRed;
    canvas.LineTo(3, 0);
    EXPECT_EQ(canvas.PenPos().x, 3);
    EXPECT_EQ(canvas.PenPos().y, 0);
    canvas.Pen.Color = clBlue;
    canvas.LineTo(3, 2);
    canvas.MoveTo(0, 2);
    canvas.Pen.Color = clLime;
    canvas.LineTo(1, 2);
    EXPECT_EQ(pixelart::rowsOf(bitmap), (std::vector<std::string> { ".RRB", "...B", "GG.B" }));
}

TEST(LineTo, MovesTheDrawingPositionEvenWhenNothingIsVisible)
{
    TBitmap bitmap;
    bitmap.SetSize(5, 5);
    TCanvas& canvas = bitmap.Canvas();
    canvas.MoveTo(INT_MIN, INT_MAX);
    canvas.LineTo(INT_MIN, -7);
    EXPECT_EQ(canvas.PenPos().x, INT_MIN);
    EXPECT_EQ(canvas.PenPos().y, -7);
    // The next line starts at the new position: from (INT_MIN, -7) to (4, -7) is off the top.
    canvas.LineTo(4, -7);
    canvas.LineTo(4, 4);
    EXPECT_EQ(pixelart::rowsOf(bitmap),
              (std::vector<std::string> { "....K", "....K", "....K", "....K", "....K" }));
}

} // namespace
