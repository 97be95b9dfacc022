#pragma once

#include "writers/MeshExport.h"
#include "writers/OutputFormats.h"

#include <ostream>
#include <string>

// The printable model's bytes in the solid's format (stl, 3mf); nothing for none.
void writeSolidBytes(std::ostream& out, const PrintModel& model, SolidFormat format);

// Writes the printable model to path in the solid's format, as its row in kOutputFormats says
// (stl, 3mf), so that the window and pmo-render write the same file; the reason of a failure,
// empty on success. The facet limit and the other refusals are the callers', in their own words.
std::string writePrintModelFile(const PrintModel& model, SolidFormat format,
                                const std::string& path);
