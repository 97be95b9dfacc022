#include "tools/PngWriter.h"

#include <QImage>
#include <QString>

bool savePng(const TBitmap& picture, const std::string& path)
{
    // The pixels are already 0xFFRRGGBB words, so the image only wraps them.
    const QImage image(reinterpret_cast<const uchar*>(picture.Bits()), picture.Width(),
                       picture.Height(), picture.BytesPerLine(), QImage::Format_RGB32);
    return image.save(QString::fromStdString(path), "PNG");
}
