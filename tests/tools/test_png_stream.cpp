// The PNG writer against Qt's PNG reader and pngcheck: the file must decode to exactly the
// picture's pixels, and a failing write must leave as the stream's own error.
#include "commands/EInOutError.h"
#include "commands/FileErrors.h"
#include "platform/Bitmap.h"
#include "tests/support/TempDir.h"
#include "writers/PngStream.h"

#include "PngPixels.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <random>
#include <sstream>
#include <streambuf>
#include <string>
#include <utility>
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

bool writeFile(const std::string& path, const std::string& content)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << content;
    return static_cast<bool>(file.flush());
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

struct PictureCase
{
    const char* label;
    int width;
    int height;
    bool random;
};

constexpr PictureCase kPictures[] = {
    { "one pixel", 1, 1, true },
    { "odd size", 3, 2, true },
    // Incompressible: the data spans several chunks.
    { "noise over several chunks", 301, 257, true },
    { "lines on a coloured background", 378, 436, false },
};

TBitmap pictureOf(const PictureCase& c)
{
    TBitmap picture;
    picture.SetSize(c.width, c.height);
    if (c.random)
        fillRandomly(picture, static_cast<unsigned>(c.width * 1000 + c.height));
    else
        drawLines(picture);
    return picture;
}

TEST(PngStream, DecodesToThePicturesPixels)
{
    for (const PictureCase& c : kPictures) {
        SCOPED_TRACE(c.label);
        const TBitmap picture = pictureOf(c);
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

// Takes limit bytes, then fails every write as a full disk does, with the error the output
// file's sink throws.
class FullDiskBuffer : public std::streambuf
{
public:
    explicit FullDiskBuffer(std::size_t limit)
        : limit_(limit)
    {
    }

protected:
    int_type overflow(int_type ch) override
    {
        if (!traits_type::eq_int_type(ch, traits_type::eof()))
            take(1);
        return traits_type::not_eof(ch);
    }
    std::streamsize xsputn(const char_type*, std::streamsize n) override
    {
        take(static_cast<std::size_t>(n));
        return n;
    }

private:
    void take(std::size_t n)
    {
        if (n > limit_ - taken_)
            throw errorWithCode(kDiskFull);
        taken_ += n;
    }

    std::size_t limit_;
    std::size_t taken_ = 0;
};

// A failing write inside the compression leaves the writer with the stream's own error, wherever
// in the file it happens, and frees what the compression held (the sanitizer tree checks that).
TEST(PngStream, AWriteFaultLeavesWithTheStreamsError)
{
    TBitmap picture;
    picture.SetSize(301, 257);
    fillRandomly(picture, 7);
    const std::size_t size = pngOf(picture).size();
    ASSERT_GT(size, 3u * 65536u);
    const struct
    {
        const char* label;
        std::size_t limit;
    } cases[] = {
        { "in the signature", 0 },          { "in the header", 20 },
        { "in the first image data", 100 }, { "in a later chunk of image data", size / 2 },
        { "in the end chunk", size - 1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        FullDiskBuffer full(c.limit);
        std::ostream out(&full);
        out.exceptions(std::ios::badbit);
        try {
            writePng(out, picture);
            ADD_FAILURE() << "the fault was not reported";
        } catch (const EInOutError& e) {
            EXPECT_EQ(kDiskFull, e.ErrorCode);
        }
    }
    // The failures left nothing behind that spoils the next file.
    EXPECT_EQ(size, pngOf(picture).size());
}

// pngcheck reads every chunk, its CRC and the whole compressed stream, independently of libpng.
TEST(PngStream, PngcheckAcceptsTheFiles)
{
#ifndef PNGCHECK_PATH
    GTEST_SKIP() << "pngcheck is not installed";
#else
    TempDir dir;
    ASSERT_TRUE(dir.valid());
    const auto check = [](const std::string& path) {
        QProcess pngcheck;
        pngcheck.setProcessChannelMode(QProcess::MergedChannels);
        pngcheck.start(QStringLiteral(PNGCHECK_PATH), { QString::fromStdString(path) });
        if (!pngcheck.waitForFinished(60000) || pngcheck.exitStatus() != QProcess::NormalExit)
            return std::make_pair(-1, std::string("pngcheck did not finish"));
        return std::make_pair(pngcheck.exitCode(), pngcheck.readAll().toStdString());
    };
    for (const PictureCase& c : kPictures) {
        SCOPED_TRACE(c.label);
        std::string png = pngOf(pictureOf(c));
        const std::string path = dir.file("picture.png");
        ASSERT_TRUE(writeFile(path, png));
        const auto [status, report] = check(path);
        EXPECT_EQ(0, status) << report;

        // The check itself can fail: one byte of the image data changed breaks the chunk's CRC.
        png[png.size() / 2] = static_cast<char>(png[png.size() / 2] ^ 0x10);
        ASSERT_TRUE(writeFile(path, png));
        EXPECT_NE(0, check(path).first);
    }
#endif
}

} // namespace
