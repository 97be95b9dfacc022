#pragma once

#include "platform/Bitmap.h"

#include <ostream>

// Writes the picture to out as a PNG file of 8-bit RGB pixels, row by row as it is compressed,
// never whole in memory. A fault of out's writing leaves as out threw it; throws EInOutError "Zu
// wenig Arbeitsspeicher" when the compression cannot have its memory.
void writePng(std::ostream& out, const TBitmap& picture);
