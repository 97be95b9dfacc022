#pragma once

#include "platform/Bitmap.h"

#include <ostream>

// Writes the picture to out as a PNG file of 8-bit RGB pixels, piece by piece as it is
// compressed, never whole in memory. Throws EInOutError "Zu wenig Arbeitsspeicher" when the
// compression cannot have its memory.
void writePng(std::ostream& out, const TBitmap& picture);
