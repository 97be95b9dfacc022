/*
 * Encodes the picture in memory and copies the result by its length, because PNG data contains
 * zero bytes.
 */
#include "tools/PngWriter.h"

#include "qtpicture/PictureImage.h"

#include <QBuffer>
#include <QByteArray>

std::string pngData(const TBitmap& picture)
{
    const QImage image = pictureImage(picture);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG"))
        return {};
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}
