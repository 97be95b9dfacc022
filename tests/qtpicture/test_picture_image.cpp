/*
 * Checks the QImage that pictureImage() gives for a TBitmap: its size, its pixel format, the
 * colour of single pixels and the sharing of memory. The pixels are drawn through the canvas and
 * read back through QImage, and the expected colours are constants, so a swap of red and blue
 * shows. The tests also fix what happens on a write to the image and on a picture without size.
 */
#include "qtpicture/PictureImage.h"

#include <gtest/gtest.h>

#include <QColor>

namespace {

struct PixelCase
{
    int x, y;
    TColor colour; // 0x00BBGGRR
    QRgb expected; // written out by hand, red first
};

// Red sits in the low byte of a TColor and in the high byte of a QRgb.
constexpr PixelCase kPixels[] = {
    { 0, 0, 0x0000FF, qRgb(0xFF, 0x00, 0x00) }, { 4, 0, 0xFF0000, qRgb(0x00, 0x00, 0xFF) },
    { 0, 2, 0x00FF00, qRgb(0x00, 0xFF, 0x00) }, { 4, 2, 0x123456, qRgb(0x56, 0x34, 0x12) },
    { 2, 1, 0x000000, qRgb(0x00, 0x00, 0x00) },
};

// A 5 x 3 picture, so exchanged width and height or a wrong row length show.
TBitmap pictureWithPixels()
{
    TBitmap picture;
    picture.SetSize(5, 3);
    TCanvas& canvas = picture.Canvas();
    for (const PixelCase& p : kPixels) {
        canvas.Pen.Color = p.colour;
        canvas.MoveTo(p.x, p.y);
        // Ending the line where it starts is how one single pixel gets the pen's colour.
        canvas.LineTo(p.x, p.y);
    }
    return picture;
}

TEST(PictureImage, ShowsEveryPixelInItsColourAndPlace)
{
    const TBitmap picture = pictureWithPixels();
    const QImage image = pictureImage(picture);
    ASSERT_EQ(image.width(), 5);
    ASSERT_EQ(image.height(), 3);
    EXPECT_EQ(image.format(), QImage::Format_RGB32);
    for (const PixelCase& p : kPixels)
        EXPECT_EQ(image.pixel(p.x, p.y), p.expected) << p.x << "," << p.y;
    // (1, 1) is not in kPixels, so it must still have the white that SetSize gave the picture.
    EXPECT_EQ(image.pixel(1, 1), qRgb(0xFF, 0xFF, 0xFF));
}

TEST(PictureImage, BorrowsThePixelsAndShowsLaterDrawing)
{
    TBitmap picture;
    picture.SetSize(4, 2);
    const QImage image = pictureImage(picture);
    EXPECT_EQ(image.constBits(), reinterpret_cast<const uchar*>(picture.Bits()));
    // Four pixels of 4 bytes each, with no padding at the end of the row.
    EXPECT_EQ(image.bytesPerLine(), 16);

    picture.Canvas().Pen.Color = 0x0000FF;
    picture.Canvas().MoveTo(3, 1);
    picture.Canvas().LineTo(3, 1);
    EXPECT_EQ(image.pixel(3, 1), qRgb(0xFF, 0x00, 0x00));
}

TEST(PictureImage, WritingToTheImageLeavesThePictureAlone)
{
    TBitmap picture;
    picture.SetSize(2, 2);
    QImage image = pictureImage(picture);
    // The image must move to a copy of its own before this write, or the white checked below would
    // be gone from the picture.
    image.setPixel(0, 0, qRgb(0x00, 0x00, 0xFF));
    EXPECT_EQ(picture.Canvas().Pixel(0, 0), clWhite);
    EXPECT_EQ(image.pixel(0, 0), qRgb(0x00, 0x00, 0xFF));
}

TEST(PictureImage, AnEmptyPictureIsANullImage)
{
    const TBitmap picture;
    EXPECT_TRUE(pictureImage(picture).isNull());
}

} // namespace
