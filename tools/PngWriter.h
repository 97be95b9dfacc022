#pragma once

#include "platform/Bitmap.h"

#include <string>

// The picture as the bytes of a PNG file, for the caller to write whole; empty when it cannot
// be encoded.
std::string pngData(const TBitmap& picture);
