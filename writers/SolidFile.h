#pragma once

#include "writers/OutputFormats.h"

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>

// Writes a printable solid's file in its format, whole or not at all: a 3MF package is made
// whole in memory and written in one go, an STL of facets triangles goes to its file as write
// makes it. write gives the solid's bytes in that format; a ThreeMfError from it is the reason
// of the failure. Returns the reason of a failure, empty on success. Apart from the solid's own
// code, which pmo-render loads only once it builds a solid, so that one copy of the file code
// (and of what it notes, such as interrupted saves) serves every output.
std::string writeSolidFile(SolidFormat format, const std::string& path, std::uint64_t facets,
                           const std::function<void(std::ostream&)>& write);
