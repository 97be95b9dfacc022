#pragma once

#include "commands/RecordPieces.h"
#include "writers/PictureSettings.h"

#include <ostream>
#include <string>

enum class PictureFormat { png, svg };

// Writes the picture of the records, drawn with the settings, as a PNG or SVG file whole or not
// at all (see writeOutputFile); returns the reason of a failure, empty on success. A PNG is drawn
// whole before its file is touched; an SVG goes to the file line by line as the records come, so
// records must give the same records every time they are read.
std::string writePictureFile(const RecordSource& records, const PictureSettings& settings,
                             PictureFormat format, const std::string& path);

// The same picture straight to out, which takes every byte as it comes (standard output): a
// PNG drawn whole first, an SVG written as the records come.
void writePicture(std::ostream& out, const RecordSource& records, const PictureSettings& settings,
                  PictureFormat format);
