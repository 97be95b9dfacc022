#include "tools/PngWriter.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>

std::string pngData(const TBitmap& picture)
{
    // The pixels are already 0xFFRRGGBB words, so the image only wraps them.
    const QImage image(reinterpret_cast<const uchar*>(picture.Bits()), picture.Width(),
                       picture.Height(), picture.BytesPerLine(), QImage::Format_RGB32);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG"))
        return {};
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}
