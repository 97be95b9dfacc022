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

// The lines a replay draws far beside the picture are many; an observer that wants only those
// touching the picture is not told about them, and the pixels stay the same.
TEST(LineObserver, ReachDecidesWhetherLinesBesideThePictureAreTold)
{
    struct Case
    {
        TPoint to;
        bool touches; // whether the box of the line's end points meets the 10 x 10 picture
    };
    // Drawn one after the other from (2, 2).
    const std::vector<Case> cases = {
        { { 5, 7 }, true }, // inside
        { { 30, 7 }, true }, // leaves to the right
        { { 40, 3 }, false }, // wholly right of it
        { { 40, -50 }, false }, // right and above
        { { -3, -60 }, false }, // above
        { { 3, 40 }, true }, // crosses it from above to below
        { { -900, 40 }, false }, // below left
        { { 12, -2 }, true }, // box covers the picture, the line passes its corner
        { { 9, 9 }, true }, // back inside
    };
    for (const LineObserver::Reach reach :
         { LineObserver::Reach::everyLine, LineObserver::Reach::linesTouchingThePicture }) {
        TBitmap observed;
        observed.SetSize(10, 10);
        TBitmap plain = observed;
        LineRecorder recorder(reach);
        observed.Canvas().SetLineObserver(&recorder);
        std::vector<RecordedLine> expected;
        TPoint from { 2, 2 };
        for (TBitmap* b : { &observed, &plain })
            b->Canvas().MoveTo(from.x, from.y);
        for (const Case& c : cases) {
            for (TBitmap* b : { &observed, &plain })
                b->Canvas().LineTo(c.to.x, c.to.y);
            if (c.touches || reach == LineObserver::Reach::everyLine)
                expected.push_back({ from, c.to, clBlack });
            from = c.to;
        }
        ASSERT_EQ(recorder.lines.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i)
            expectLine(recorder.lines[i], expected[i].from, expected[i].to, expected[i].colour);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x)
                EXPECT_EQ(observed.Canvas().Pixel(x, y), plain.Canvas().Pixel(x, y));
        EXPECT_EQ(observed.Canvas().PenPos().x, 9);
        EXPECT_EQ(observed.Canvas().PenPos().y, 9);
    }
}

} // namespace
