#pragma once

#include "commands/MoveObserver.h"
#include "writers/MeshExport.h"
#include "writers/ModelReplay.h"
#include "writers/OutputFormats.h"
#include "writers/PrintStrokes.h"
#include "writers/TubeSettings.h"

#include <memory>
#include <ostream>
#include <string>

// What pmo-render needs of the model library (OpenVDB, TBB) for its printable solids: the solid
// and its bytes. pmo-render itself loads it as a module only once a solid is asked for
// (LoadedSolidModel.cpp), so that every other output runs without that library and its threads;
// the tests and the benchmarks link it in (LinkedSolidModel.cpp). Files are written by the
// caller.
struct SolidModel
{
    // The strokes of one replay, for every model of the drawing; `also`, if given, is told every
    // move of the same replay (an OBJ written beside the models). Made and let go of by the
    // module's own code.
    std::shared_ptr<const PrintStrokes> (*collect)(const MoveReplay& replay, MoveObserver* also);
    PrintModel (*build)(const PrintStrokes& strokes, const TubeSettings& tubes, bool colours);
    std::string (*describe)(const PrintModel& model, const TubeSettings& tubes);
    std::string (*tooMuchWorkText)();
    // The model's bytes in the solid's format.
    void (*write)(std::ostream& out, const PrintModel& model, SolidFormat format);
};

// The solid's functions; throws std::bad_alloc when they cannot be had (there is not the room
// to load them) and SolidModuleMissing when the module is not installed.
const SolidModel& solidModel();

// The module's one entry, by which the loader finds the functions.
extern "C" const SolidModel* zozazuroziSolidModel();
inline constexpr char kSolidModelEntry[] = "zozazuroziSolidModel";
