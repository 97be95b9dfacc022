#pragma once

#include "commands/Pumoliste_U.h"
#include "commands/RecordPieces.h"
#include "tools/RenderOptions.h"
#include "writers/ModelReplay.h"
#include "writers/StlWriter.h"

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

// One model file to write: its format (obj, stl or 3mf) and where.
struct MeshTarget
{
    OutputFormat format = OutputFormat::stl;
    std::string path;
};

// Writes the drawing's 3D path to every target, all from one call of replay: an OBJ gets its
// material file beside it; a printable model (stl, 3mf) is reported in one line on err; one of
// more than maxFacets facets, or of a drawing with no line, is refused before anything is
// written. The options' picture settings are the view the replay was made under; their tube
// settings shape the solids. Returns pmo-render's exit status, the gravest of the targets';
// messages and warnings go to err.
int saveMeshes(const MoveReplay& replay, const RenderOptions& options,
               const std::vector<MeshTarget>& targets, std::ostream& err,
               std::uint64_t maxFacets = kMaxStlFacets);

// The printable model (stl or 3mf) of records read as they come, none of them kept: the file is
// written once all are read, so an input that fails late leaves no output.
int saveStreamedModel(const RecordSource& records, const RenderOptions& options,
                      const std::string& path, std::ostream& err);

// The list's 3D path under the options' view, in the options' format, to path.
int saveMesh(tpumoliste& liste, const RenderOptions& options, const std::string& path,
             std::ostream& err, std::uint64_t maxFacets = kMaxStlFacets);
