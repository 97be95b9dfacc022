// The replay's batch of lines against the canvas's own LineTo: a second canvas draws the same
// lines one by one, and the two must agree in every pixel, in what an observer hears and in
// the pen they leave.

#include "engine/LineBatch.h"
#include "platform/Bitmap.h"
#include "platform/LineObserver.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace {

constexpr int kWidth = 120;
constexpr int kHeight = 90;

struct Line
{
    TPoint from, to;
    TColor colour;
};

// Lines inside the picture, across its edges and beside it, far more than one batch holds.
std::vector<Line> someLines(std::size_t n)
{
    std::mt19937_64 random(31);
    const auto coordinate = [&](int size) {
        return static_cast<int>(random() % static_cast<std::uint64_t>(3 * size)) - size;
    };
    static constexpr TColor kColours[] = { clRed, clBlue, clGreen, clBlack, clPurple };
    std::vector<Line> lines;
    for (std::size_t i = 0; i < n; ++i) {
        lines.push_back({ { coordinate(kWidth), coordinate(kHeight) },
                          { coordinate(kWidth), coordinate(kHeight) },
                          kColours[i % std::size(kColours)] });
    }
    return lines;
}

void drawOneByOne(TCanvas& canvas, const std::vector<Line>& lines)
{
    for (const Line& line : lines) {
        canvas.MoveTo(line.from.x, line.from.y);
        canvas.Pen.Color = line.colour;
        canvas.LineTo(line.to.x, line.to.y);
    }
}

bool samePixels(const TCanvas& a, const TCanvas& b)
{
    return std::memcmp(a.Bits(), b.Bits(), sizeof(std::uint32_t) * kWidth * kHeight) == 0;
}

class Recorder : public LineObserver
{
public:
    explicit Recorder(Reach reach)
        : LineObserver(reach)
    {
    }
    void lineDrawn(TPoint from, TPoint to, TColor colour) override
    {
        lines.push_back({ from, to, colour });
    }
    std::vector<Line> lines;
};

bool sameLines(const std::vector<Line>& a, const std::vector<Line>& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].from.x != b[i].from.x || a[i].from.y != b[i].from.y || a[i].to.x != b[i].to.x
            || a[i].to.y != b[i].to.y || a[i].colour != b[i].colour)
            return false;
    }
    return true;
}

TEST(LineBatch, DrawsWhatLineToDrawsAndLeavesThePen)
{
    const std::vector<Line> lines = someLines(LineBatch::kCapacity * 5 / 2 + 3);
    for (const bool immediate : { false, true }) {
        SCOPED_TRACE(immediate ? "immediate" : "batched");
        TBitmap plain;
        plain.SetSize(kWidth, kHeight);
        drawOneByOne(plain.Canvas(), lines);

        TBitmap batched;
        batched.SetSize(kWidth, kHeight);
        TCanvas& canvas = batched.Canvas();
        canvas.MoveTo(7, -3);
        canvas.Pen.Color = clNavy;
        LineBatch batch;
        batch.begin(canvas, immediate);
        for (const Line& line : lines)
            batch.add(line.from, line.to, line.colour);
        batch.flush();
        EXPECT_TRUE(samePixels(canvas, plain.Canvas()));
        EXPECT_EQ(canvas.PenPos().x, 7);
        EXPECT_EQ(canvas.PenPos().y, -3);
        EXPECT_EQ(canvas.Pen.Color, clNavy);
        // A flush with nothing added changes nothing.
        batch.flush();
        EXPECT_TRUE(samePixels(canvas, plain.Canvas()));
    }
}

// An observer of the canvas hears of every line as it is added, as LineTo would tell it, and
// the pixels are there by then.
TEST(LineBatch, ALineObserverHearsOfEachLineWhenItIsAdded)
{
    const std::vector<Line> lines = someLines(300);
    for (const auto reach :
         { LineObserver::Reach::everyLine, LineObserver::Reach::linesTouchingThePicture }) {
        Recorder plainHeard(reach);
        TBitmap plain;
        plain.SetSize(kWidth, kHeight);
        plain.Canvas().SetLineObserver(&plainHeard);
        drawOneByOne(plain.Canvas(), lines);

        Recorder heard(reach);
        TBitmap batched;
        batched.SetSize(kWidth, kHeight);
        TCanvas& canvas = batched.Canvas();
        canvas.SetLineObserver(&heard);
        LineBatch batch;
        batch.begin(canvas, false);
        std::size_t told = 0;
        for (const Line& line : lines) {
            // The replay adds only the lines LineTo would draw or tell.
            if (!canvas.LineTouches(line.from, line.to))
                continue;
            batch.add(line.from, line.to, line.colour);
            ++told;
            ASSERT_EQ(heard.lines.size(), told);
        }
        batch.flush();
        EXPECT_TRUE(sameLines(heard.lines, plainHeard.lines));
        EXPECT_TRUE(samePixels(canvas, plain.Canvas()));
    }
}

// Lines drawn at once when asked, before the next is added.
TEST(LineBatch, ImmediateLinesAreOnThePictureWhenAdded)
{
    TBitmap bitmap;
    bitmap.SetSize(kWidth, kHeight);
    TCanvas& canvas = bitmap.Canvas();
    LineBatch batch;
    batch.begin(canvas, true);
    batch.add({ 10, 10 }, { 20, 10 }, clRed);
    EXPECT_EQ(canvas.Pixel(15, 10), clRed);
    batch.add({ 15, 5 }, { 15, 15 }, clBlue);
    EXPECT_EQ(canvas.Pixel(15, 10), clBlue);
    EXPECT_EQ(canvas.Pixel(20, 10), clRed);
}

} // namespace
