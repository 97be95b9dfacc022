#include "platform/Bitmap.h"
#include "tests/support/LineRecorder.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

void expectLine(const RecordedLine& r, TPoint from, TPoint to, TColor colour)
{
    EXPECT_EQ(r.from.x, from.x);
    EXPECT_EQ(r.from.y, from.y);
    EXPECT_EQ(r.to.x, to.x);
    EXPECT_EQ(r.to.y, to.y);
    EXPECT_EQ(r.colour, colour);
}

TEST(LineObserver, HearsEveryLineToAndNothingElse)
{
    TBitmap bitmap;
    bitmap.SetSize(10, 10);
    TCanvas& canvas = bitmap.Canvas();
    LineRecorder recorder;
    canvas.SetLineObserver(&recorder);

    canvas.Pen.Color = clRed;
    canvas.MoveTo(1, 2);
    canvas.LineTo(5, 2);
    // Observing changes no pixel: the line is drawn.
    EXPECT_EQ(canvas.Pixel(1, 2), clRed);
    EXPECT_EQ(canvas.Pixel(5, 2), clRed);
    canvas.Pen.Color = clBlue;
    canvas.LineTo(-40, 900); // mostly outside the picture: still a line drawn
    canvas.Rectangle(0, 0, 10, 10);
    canvas.MoveTo(3, 3);

    ASSERT_EQ(recorder.lines.size(), 2u);
    expectLine(recorder.lines[0], { 1, 2 }, { 5, 2 }, clRed);
    expectLine(recorder.lines[1], { 5, 2 }, { -40, 900 }, clBlue);

    canvas.SetLineObserver(nullptr);
    canvas.LineTo(4, 4);
    EXPECT_EQ(recorder.lines.size(), 2u);
}

TEST(LineObserver, ACopyOfTheCanvasIsNotObserved)
{
    TBitmap bitmap;
    bitmap.SetSize(4, 4);
    LineRecorder recorder;
    bitmap.Canvas().SetLineObserver(&recorder);

    TBitmap copy = bitmap;
    copy.Canvas().LineTo(3, 3);
    TBitmap assigned;
    assigned.Canvas().SetLineObserver(nullptr);
    assigned = bitmap;
    assigned.Canvas().LineTo(2, 2);
    EXPECT_TRUE(recorder.lines.empty());

    // The original keeps its observer across being copied from.
    bitmap.Canvas().LineTo(1, 1);
    EXPECT_EQ(recorder.lines.size(), 1u);
}

} // namespace
