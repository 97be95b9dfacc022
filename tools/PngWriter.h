#pragma once

#include "platform/Bitmap.h"

#include <string>

// Saves the picture as a PNG file; false when the file cannot be written.
bool savePng(const TBitmap& picture, const std::string& path);
