/*
 * Checks TBitmap and its TCanvas pixel by pixel: sizes, colour conversion, rectangles, scaled
 * copies and brush copies. The tests mostly follow one path: paint fills a bitmap from rows of
 * letters, one drawing call changes it, and rowsOf turns the result back into letters to compare.
 * K is black, R red, G lime, B blue, Y yellow and a dot white. Pen, brush, copy mode and pen
 * position are state of the canvas and have to be set before the call that uses them. Many cases
 * reach over the edge of the picture or up to the limits of int, where a call must clip and not
 * overflow.
 */
#include "platform/Bitmap.h"
#include "tests/platform/PixelArt.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Rows = std::vector<std::string>;
using pixelart::paint;
using pixelart::rowsOf;

TEST(Bitmap, StartsEmptyWithThePlatformDefaults)
{
    TBitmap bitmap;
    const TCanvas& canvas = bitmap.Canvas();
    EXPECT_EQ(bitmap.Width(), 0);
    EXPECT_EQ(bitmap.Height(), 0);
    EXPECT_EQ(canvas.Pen.Color, clBlack);
    EXPECT_EQ(canvas.Brush.Color, clWhite);
    EXPECT_EQ(canvas.Brush.Style, bsSolid);
    EXPECT_EQ(canvas.CopyMode, SRCCOPY);
    EXPECT_EQ(canvas.PenPos().x, 0);
    EXPECT_EQ(canvas.PenPos().y, 0);
}

TEST(Bitmap, DrawingOnAnEmptyPictureDoesNothing)
{
    TBitmap empty;
    TBitmap other;
    paint(other, { "KR", "GB" });
    TCanvas& canvas = empty.Canvas();
    canvas.LineTo(5, 5);
    canvas.Rectangle(0, 0, 10, 10);
    canvas.CopyRect({ 0, 0, 2, 2 }, other.Canvas(), { 0, 0, 2, 2 });
    canvas.BrushCopy({ 0, 0, 2, 2 }, other, { 0, 0, 2, 2 }, clRed);
    // The other direction: an empty source has no pixels to give, so the target keeps its own.
    other.Canvas().CopyRect({ 0, 0, 2, 2 }, canvas, { 0, 0, 5, 5 });
    EXPECT_EQ(canvas.Pixel(0, 0), 0u);
    // LineTo moves the pen even when there is no pixel to draw on.
    EXPECT_EQ(canvas.PenPos().x, 5);
    EXPECT_EQ(rowsOf(other), (Rows { "KR", "GB" }));
}

TEST(Bitmap, ResizingKeepsOldPixelsInPlaceAndAddsWhite)
{
    // The corner pixel K stays at (0, 0) in these cases; growth adds white at the right and the
    // bottom. A negative width still leaves two rows, each of them empty, while a negative height
    // leaves no rows.
    struct Case
    {
        const char* name;
        int width, height;
        Rows expected;
    };
    const Case cases[] = {
        { "wider", 4, 2, { "KR..", "GB.." } },
        { "taller", 2, 3, { "KR", "GB", ".." } },
        { "both", 3, 3, { "KR.", "GB.", "..." } },
        { "narrower", 1, 2, { "K", "G" } },
        { "narrower and taller", 1, 3, { "K", "G", "." } },
        { "negative width counts as 0", -4, 2, { "", "" } },
        { "negative height counts as 0", 2, -1, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TBitmap bitmap;
        paint(bitmap, { "KR", "GB" });
        bitmap.SetSize(c.width, c.height);
        EXPECT_EQ(bitmap.Width(), std::max(c.width, 0));
        EXPECT_EQ(bitmap.Height(), std::max(c.height, 0));
        // Four bytes per pixel and no padding at the end of a row; code that walks through the
        // pixels by index depends on it.
        EXPECT_EQ(bitmap.BytesPerLine(), 4 * bitmap.Width());
        EXPECT_EQ(rowsOf(bitmap), c.expected);
    }
}

TEST(Bitmap, ShrinkingThenGrowingForgetsTheCutPixels)
{
    TBitmap bitmap;
    paint(bitmap, { "KR", "GB" });
    // Cuts off R and B, and the next line cuts G. Growing back must give white there, not what an
    // old buffer may still hold.
    bitmap.SetWidth(1);
    bitmap.SetHeight(1);
    bitmap.SetSize(2, 2);
    EXPECT_EQ(rowsOf(bitmap), (Rows { "K.", ".." }));
}

TEST(Bitmap, ASizeTooLargeToHoldThrowsAndKeepsThePicture)
{
    TBitmap bitmap;
    paint(bitmap, { "KR", "GB" });
    // About 2^62 pixels, which at four bytes each is just under 2^64 bytes. The size has to be
    // refused before the bitmap changes, as the old picture must survive the exception.
    EXPECT_THROW(bitmap.SetSize(INT_MAX, INT_MAX), std::length_error);
    EXPECT_EQ(bitmap.Width(), 2);
    EXPECT_EQ(rowsOf(bitmap), (Rows { "KR", "GB" }));
}

// 65536 * 65537 pixels wrap around a 32-bit size_t to 65536, a buffer far too small for the
// size; on 64-bit the product fits and would be a real 16 GiB picture.
TEST(Bitmap, APixelCountBeyondSizeTThrowsAndKeepsThePicture)
{
    if constexpr (sizeof(std::size_t) > 4)
        GTEST_SKIP() << "the pixel count of an int by int size fits in this size_t";
    TBitmap bitmap;
    paint(bitmap, { "KR", "GB" });
    EXPECT_THROW(bitmap.SetSize(65536, 65537), std::length_error);
    EXPECT_EQ(bitmap.Width(), 2);
    EXPECT_EQ(bitmap.Height(), 2);
    EXPECT_EQ(rowsOf(bitmap), (Rows { "KR", "GB" }));
}

TEST(Canvas, PixelConvertsToColorAndIsZeroOutside)
{
    TBitmap bitmap;
    bitmap.SetSize(3, 2);
    // The pixels lie row after row from the top, so in a picture three wide (1, 1) has the index 1
    // * 3 + 1 = 4.
    bitmap.Canvas().Bits()[4] = 0xFF112233u; // (1, 1) as 0xFFRRGGBB
    struct Case
    {
        int x, y;
        TColor expected;
    };
    // The first case swaps red and blue: pixel 0xFF112233 becomes the colour 0x332211. A
    // coordinate equal to the width or height is already outside, and the int limits must pass the
    // same check without overflow.
    constexpr Case cases[] = {
        { 1, 1, 0x332211u }, { 0, 0, clWhite }, { -1, 0, 0 },
        { 3, 0, 0 },         { 0, 2, 0 },       { INT_MIN, INT_MAX, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
        EXPECT_EQ(bitmap.Canvas().Pixel(c.x, c.y), c.expected);
    }
}

TEST(Canvas, ConvertsBetweenColorAndPixelLayout)
{
    EXPECT_EQ(TCanvas::toPixel(clRed), 0xFFFF0000u);
    EXPECT_EQ(TCanvas::toPixel(clBlue), 0xFF0000FFu);
    // A TColor has blue in the high byte and red in the low one: blue 0x12, green 0x34 and red
    // 0x56 become 0xFF563412. The pixel's top byte is set to FF, and fromPixel drops it again.
    EXPECT_EQ(TCanvas::toPixel(0x123456u), 0xFF563412u);
    EXPECT_EQ(TCanvas::fromPixel(0xFF563412u), 0x123456u);
}

TEST(Canvas, RectangleOutlinesWithPenAndFillsWithBrush)
{
    struct Case
    {
        const char* name;
        int x1, y1, x2, y2;
        TBrushStyle style;
        Rows expected;
    };
    // The right and bottom coordinates are exclusive: (1, 1) to (5, 4) outlines columns 1 to 4 and
    // rows 1 to 3, which leaves columns 2 and 3 of row 2 to the brush. Swapped corners are put in
    // order first. Clipping must not move an edge: from (-3, -3) to (3, 2) the right edge is drawn
    // at column 2 and the bottom edge at row 1, while the left and top edges stay out of sight.
    // Over the whole int range only the filling is visible, and the width no longer fits in an
    // int.
    const Case cases[] = {
        { "whole picture",
          0,
          0,
          6,
          5,
          bsSolid,
          { "KKKKKK", "KRRRRK", "KRRRRK", "KRRRRK", "KKKKKK" } },
        { "clear brush: outline only",
          1,
          1,
          5,
          4,
          bsClear,
          { "YYYYYY", "YKKKKY", "YKYYKY", "YKKKKY", "YYYYYY" } },
        { "swapped corners",
          5,
          4,
          1,
          1,
          bsSolid,
          { "YYYYYY", "YKKKKY", "YKRRKY", "YKKKKY", "YYYYYY" } },
        { "off the top left",
          -3,
          -3,
          3,
          2,
          bsSolid,
          { "RRKYYY", "KKKYYY", "YYYYYY", "YYYYYY", "YYYYYY" } },
        { "off the bottom right",
          4,
          3,
          9,
          9,
          bsSolid,
          { "YYYYYY", "YYYYYY", "YYYYYY", "YYYYKK", "YYYYKR" } },
        { "entirely outside",
          10,
          10,
          20,
          20,
          bsSolid,
          { "YYYYYY", "YYYYYY", "YYYYYY", "YYYYYY", "YYYYYY" } },
        { "whole int range",
          INT_MIN,
          INT_MIN,
          INT_MAX,
          INT_MAX,
          bsSolid,
          { "RRRRRR", "RRRRRR", "RRRRRR", "RRRRRR", "RRRRRR" } },
        { "zero width", 2, 1, 2, 4, bsSolid, { "YYYYYY", "YYYYYY", "YYYYYY", "YYYYYY", "YYYYYY" } },
        { "one pixel wide",
          2,
          1,
          3,
          4,
          bsSolid,
          { "YYYYYY", "YYKYYY", "YYKYYY", "YYKYYY", "YYYYYY" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TBitmap bitmap;
        paint(bitmap, Rows(5, "YYYYYY"));
        TCanvas& canvas = bitmap.Canvas();
        canvas.Pen.Color = clBlack;
        canvas.Brush.Color = clRed;
        canvas.Brush.Style = c.style;
        // Placed away from the origin so that the check below can tell that Rectangle leaves the
        // pen where it was.
        canvas.MoveTo(2, 2);
        canvas.Rectangle(c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(rowsOf(bitmap), c.expected);
        EXPECT_EQ(canvas.PenPos().x, 2);
    }
}

// Pictures with white backgrounds ANDed together show the lines of both.
TEST(Canvas, CopyRectAndCombinesTwoDrawings)
{
    TBitmap first;
    first.SetSize(5, 4);
    first.Canvas().MoveTo(0, 1);
    // The end point is drawn too: from (0, 1) to (4, 1) the line covers the five columns 0 to 4.
    first.Canvas().LineTo(4, 1);
    TBitmap second;
    second.SetSize(5, 4);
    second.Canvas().Pen.Color = clRed;
    second.Canvas().MoveTo(2, 0);
    second.Canvas().LineTo(2, 3);

    // The copy mode of the canvas being drawn on decides. White has all colour bits set, so AND
    // with it keeps the other picture's colour; where the lines cross at (2, 1), black AND red
    // stays black.
    first.Canvas().CopyMode = SRCAND;
    first.Canvas().CopyRect({ 0, 0, 5, 4 }, second.Canvas(), { 0, 0, 5, 4 });
    EXPECT_EQ(rowsOf(first), (Rows { "..R..", "KKKKK", "..R..", "..R.." }));
}

TEST(Canvas, CopyRectAndOfTwoColoursKeepsTheirCommonBits)
{
    TBitmap target;
    paint(target, { "YR" });
    TBitmap source;
    paint(source, { "RB" });
    target.Canvas().CopyMode = SRCAND;
    target.Canvas().CopyRect({ 0, 0, 2, 1 }, source.Canvas(), { 0, 0, 2, 1 });
    // Yellow is red plus green, so only red is left in common; red and blue share no bits, which
    // gives black.
    EXPECT_EQ(target.Canvas().Pixel(0, 0), clYellow & clRed);
    EXPECT_EQ(target.Canvas().Pixel(1, 0), clRed & clBlue);
}

TEST(Canvas, CopyRectScalesByNearestNeighbour)
{
    struct Case
    {
        const char* name;
        TRect dest, src;
        Rows expected;
    };
    // A target pixel takes the source pixel under its centre. Halving four columns, target column
    // 0 has its centre at 0.5, which maps to 1.0 and so to source column 1, and column 1 maps to
    // 3. Clipping does not change the scale: with the target starting at -2, its pixel 0 still
    // shows source pixel 2. Over the whole int range pixel 0 lies just beyond the middle, so it
    // shows the second of two source pixels. Swapped source corners copy nothing, unlike the
    // swapped corners of Rectangle.
    const Case cases[] = {
        { "same size", { 0, 0, 4, 4 }, { 0, 0, 4, 4 }, { "KRGB", "RGBY", "GBYK", "BYKR" } },
        { "twice as large", { 0, 0, 4, 4 }, { 0, 0, 2, 2 }, { "KKRR", "KKRR", "RRGG", "RRGG" } },
        { "half size takes the pixel under each centre",
          { 0, 0, 2, 2 },
          { 0, 0, 4, 4 },
          { "GY..", "YR..", "....", "...." } },
        { "shifted", { 1, 2, 3, 4 }, { 2, 0, 4, 2 }, { "....", "....", ".GB.", ".BY." } },
        { "stretched along x only",
          { 0, 0, 4, 1 },
          { 1, 1, 3, 2 },
          { "GGBB", "....", "....", "...." } },
        { "source partly off its picture",
          { 0, 0, 4, 4 },
          { 2, 2, 6, 6 },
          { "YK..", "KR..", "....", "...." } },
        { "destination partly off the picture",
          { -2, -2, 2, 2 },
          { 0, 0, 4, 4 },
          { "YK..", "KR..", "....", "...." } },
        { "empty destination", { 2, 2, 2, 4 }, { 0, 0, 4, 4 }, { "....", "....", "....", "...." } },
        { "swapped source corners",
          { 0, 0, 4, 4 },
          { 4, 4, 0, 0 },
          { "....", "....", "....", "...." } },
        { "whole int range",
          { INT_MIN, INT_MIN, INT_MAX, INT_MAX },
          { 0, 0, 2, 2 },
          { "GGGG", "GGGG", "GGGG", "GGGG" } },
    };
    TBitmap source;
    paint(source, { "KRGB", "RGBY", "GBYK", "BYKR" });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TBitmap target;
        // The new picture is white, so a dot in the expected rows marks a pixel that the copy must
        // not touch.
        target.SetSize(4, 4);
        target.Canvas().CopyRect(c.dest, source.Canvas(), c.src);
        EXPECT_EQ(rowsOf(target), c.expected);
    }
}

TEST(Canvas, CopyRectOntoItselfReadsThePictureAsItWas)
{
    struct Case
    {
        const char* name;
        TRect dest, src;
        Rows expected;
    };
    // Source and target overlap. Shifting KRGB right pixel by pixel in place would read back what
    // was just written and give KKKK; the result must be KKRG, as if from a copy made beforehand.
    const Case cases[] = {
        { "shift right", { 1, 0, 4, 1 }, { 0, 0, 3, 1 }, { "KKRG", "...." } },
        { "shift left", { 0, 0, 3, 1 }, { 1, 0, 4, 1 }, { "RGBB", "...." } },
        { "enlarge over itself", { 0, 0, 4, 2 }, { 0, 0, 2, 1 }, { "KKRR", "KKRR" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TBitmap bitmap;
        paint(bitmap, { "KRGB", "...." });
        bitmap.Canvas().CopyRect(c.dest, bitmap.Canvas(), c.src);
        EXPECT_EQ(rowsOf(bitmap), c.expected);
    }
}

TEST(Canvas, BrushCopyReplacesTheTransparentColour)
{
    struct Case
    {
        const char* name;
        TBrushStyle style;
        Rows expected;
    };
    // Source pixels of the transparent colour, here white, become the brush colour with a solid
    // brush and leave the target alone with a clear one. The others are copied as they are: K to
    // (1, 0) and R to (0, 1).
    const Case cases[] = {
        { "solid brush paints its colour", bsSolid, { "GKG", "RGG" } },
        { "clear brush keeps the picture", bsClear, { "YKY", "RYB" } },
    };
    TBitmap source;
    paint(source, { ".K.", "R.." });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TBitmap target;
        paint(target, { "YYY", "YYB" });
        target.Canvas().Brush.Color = clLime;
        target.Canvas().Brush.Style = c.style;
        target.Canvas().CopyMode = SRCAND; // plays no part in a brush copy
        target.Canvas().BrushCopy({ 0, 0, 3, 2 }, source, { 0, 0, 3, 2 }, clWhite);
        EXPECT_EQ(rowsOf(target), c.expected);
    }
}

TEST(Canvas, BrushCopyScalesAndMayCopyOntoItself)
{
    TBitmap bitmap;
    paint(bitmap, { "R.", "..", "..", ".." });
    bitmap.Canvas().Brush.Style = bsClear;
    // Source row 0 fills target rows 0 and 1 with red, and the white source row 1 leaves rows 2
    // and 3 alone. Reading in place would find row 1 already red and paint the lower rows as well.
    bitmap.Canvas().BrushCopy({ 0, 0, 2, 4 }, bitmap, { 0, 0, 1, 2 }, clWhite);
    EXPECT_EQ(rowsOf(bitmap), (Rows { "RR", "RR", "..", ".." }));
}

} // namespace
