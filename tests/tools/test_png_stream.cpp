// The PNG writer against Qt's PNG reader: the file must decode to exactly the picture's pixels.
#include "platform/Bitmap.h"
#include "writers/PngStream.h"

#include "PngPixels.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::vector<std::uint32_t> pixelsOf(const TBitmap& picture)
{
    const std::uint32_t* bits = picture.Bits();
    return { bits, bits + static_cast<std::size_t>(picture.Width()) * picture.Height() };
}

std::string pngOf(const TBitmap& picture)
{
    std::ostringstream out;
    writePng(out, picture);
    return out.str();
}

void fillRandomly(TBitmap& picture, unsigned seed)
{
    std::mt19937 random(seed);
    std::uint32_t* bits = picture.Canvas().Bits();
    for (std::size_t i = 0; i < static_cast<std::size_t>(picture.Width()) * picture.Height(); ++i)
        bits[i] = 0xFF000000u | (random() & 0xFFFFFFu);
}

void drawLines(TBitmap& picture)
{
    TCanvas& canvas = picture.Canvas();
    canvas.Pen.Color = clNavy;
    canvas.Brush.Color = clNavy;
    canvas.Rectangle(0, 0, picture.Width(), picture.Height());
    const TColor colours[] = { clYellow, clWhite, clRed, 0x00123456 };
    for (int i = 0; i < 40; ++i) {
        canvas.Pen.Color = colours[i % 4];
        canvas.MoveTo(i * 9 % picture.Width(), 0);
        canvas.LineTo(picture.Width() - 1 - i * 5, picture.Height() - 1 - i * 3);
    }
}

TEST(PngStream, DecodesToThePicturesPixels)
{
    const struct
    {
        const char* label;
        int width;
        int height;
        bool random;
    } cases[] = {
        { "one pixel", 1, 1, true },
        { "odd size", 3, 2, true },
        // Incompressible: the data spans several chunks.
        { "noise over several chunks", 301, 257, true },
        { "lines on a coloured background", 378, 436, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TBitmap picture;
        picture.SetSize(c.width, c.height);
        if (c.random)
            fillRandomly(picture, static_cast<unsigned>(c.width * 1000 + c.height));
        else
            drawLines(picture);
        const std::string png = pngOf(picture);
        ASSERT_EQ(png.substr(1, 3), "PNG");
        const QImage image
            = QImage::fromData(QByteArray(png.data(), static_cast<int>(png.size())), "PNG");
        EXPECT_EQ(image.width(), c.width);
        EXPECT_EQ(image.height(), c.height);
        EXPECT_FALSE(image.hasAlphaChannel());
        EXPECT_TRUE(decodedPngPixels(png.data(), png.size()) == pixelsOf(picture));
    }
}

} // namespace
