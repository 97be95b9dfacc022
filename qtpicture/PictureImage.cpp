/*
 * Wraps the bitmap's own pixel memory in a QImage, copying nothing.
 */
#include "qtpicture/PictureImage.h"

QImage pictureImage(const TBitmap& picture)
{
    // The const uchar* constructor keeps writes to the image off the borrowed pixels, since Qt
    // detaches first.
    return QImage(reinterpret_cast<const uchar*>(picture.Bits()), picture.Width(), picture.Height(),
                  picture.BytesPerLine(), QImage::Format_RGB32);
}
