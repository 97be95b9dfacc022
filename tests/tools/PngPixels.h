#pragma once

#include <QByteArray>
#include <QImage>

#include <cstddef>
#include <cstdint>
#include <vector>

// The pixels of an image as Qt reads it, row by row in the picture's 0xFFRRGGBB words: an oracle
// for the PNG writer that does not share its code.
inline std::vector<std::uint32_t> imagePixels(const QImage& read)
{
    const QImage image = read.convertToFormat(QImage::Format_RGB32);
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const std::uint32_t*>(image.constScanLine(y));
        pixels.insert(pixels.end(), line, line + image.width());
    }
    return pixels;
}

inline std::vector<std::uint32_t> decodedPngPixels(const void* data, std::size_t size)
{
    return imagePixels(QImage::fromData(
        QByteArray(static_cast<const char*>(data), static_cast<int>(size)), "PNG"));
}
