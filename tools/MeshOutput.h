#pragma once

#include "commands/Pumoliste_U.h"
#include "writers/StlWriter.h"

#include <cstdint>
#include <ostream>
#include <string>

struct RenderOptions;

// Writes the list's 3D path in the options' format (obj, stl or 3mf) to path; an OBJ gets its
// material file beside it. A printable model (stl, 3mf) is reported in one line on err; one of
// more than maxFacets facets, or of a drawing with no line, is refused before anything is
// written. Returns pmo-render's exit status; messages and warnings go to err.
int saveMesh(tpumoliste& liste, const RenderOptions& options, const std::string& path,
             std::ostream& err, std::uint64_t maxFacets = kMaxStlFacets);
