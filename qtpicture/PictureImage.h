#pragma once

#include "platform/Bitmap.h"

#include <QImage>

// The picture's pixels seen as a read-only QImage of Format_RGB32, without a copy: the canvas
// already stores 0xFFRRGGBB words row by row. The image borrows the bitmap's memory, so it is
// valid only while the bitmap lives and keeps its size and is not drawn on; whoever keeps the
// image longer (the clipboard, for instance) must take a copy().
QImage pictureImage(const TBitmap& picture);
