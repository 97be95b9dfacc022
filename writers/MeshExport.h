#pragma once

#include "commands/Pumoliste_U.h"
#include "platform/Colors.h"
#include "writers/ModelLayout.h"
#include "writers/ModelReplay.h"
#include "writers/PictureSettings.h"
#include "writers/PrintSolid.h"
#include "writers/PrintStrokes.h"
#include "writers/TubeSettings.h"

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

// Writes the list's pen-down path as OBJ text, from the very replay that draws its picture
// under the picture's view; returns the pen colours used, one material each, for writeMtl.
std::vector<TColor> writeObjPath(tpumoliste& liste, const PictureSettings& picture,
                                 std::ostream& out, std::string_view materialFile);

// The most samples the tubes of one model may cost to write (each tube a square of samples round
// its axis for each step along it), about a minute of one core's work; a drawing of more is
// refused before the work starts.
inline constexpr double kMaxSolidWork = 2e10;

// The largest model side in millimetres; a larger one (a mistyped --scale) is refused.
inline constexpr double kMaxModelSide = 100000;

// The surface keeps within this of the ideal tubes, in millimetres, where the drawing needs no
// coarse sampling; a model that does not is reported with its own figure.
inline constexpr double kSurfaceTolerance = 0.05;
// The usual first layer of a print, in millimetres: a thinner model cannot be sliced.
inline constexpr double kFirstLayer = 0.2;

// A drawing made printable: one closed solid, flat on the bed, with its pen colours.
struct PrintModel
{
    bool empty = true; // the drawing has no pen-down move of length: nothing to print
    bool tooLarge = false; // a side would be larger than kMaxModelSide: nothing built
    // The tubes would cost more than kMaxSolidWork, or need a sampling step coarser than their
    // radius: nothing built.
    bool tooMuchWork = false;
    ModelLayout layout;
    double voxel = 0; // the surface's sampling step in millimetres
    std::uint64_t leftOut = 0; // moves not finite or too far out
    SolidPart solid;
    SolidReport report;

    std::uint64_t triangleCount() const { return solid.triangles.size(); }
};

// The pen-down path of one replay as the strokes a model is made of; `also`, if given, is told
// every move of the same replay (an OBJ written beside the model).
PrintStrokes collectPrintStrokes(const MoveReplay& replay, MoveObserver* also = nullptr);

// Whether the strokes hold a pen-down move of some length, so that a model of them holds
// something.
bool hasPrintableLine(const PrintStrokes& strokes);

// Builds the model of the strokes: reduced to their geometry, laid down, fitted to the bed and
// cut flat as the tube settings say. With colours each facet carries its pen colour. Replays
// nothing, so the strokes of one replay serve every model of the drawing. control, if given,
// follows and may stop the work (SolidCancelled).
PrintModel buildPrintModel(const PrintStrokes& strokes, const TubeSettings& tubes, bool colours,
                           const SolidControl* control = nullptr);

// The same for the list's pen-down path seen under the picture's view, from one replay.
PrintModel buildPrintModel(tpumoliste& liste, const PictureSettings& picture,
                           const TubeSettings& tubes, bool colours);

// One line for the user: the model's size in millimetres and how it was turned and scaled, and
// what about its surface is worth knowing before printing.
std::string describePrintModel(const PrintModel& model, const TubeSettings& tubes);

// Whether the surface may lie farther from the ideal tubes than kSurfaceTolerance: the figure to
// state, in millimetres, or 0.
double statedDeviation(const PrintModel& model);

// Why a model of too much work is refused and how to get under the limit, in German for the
// window and pmo-render alike.
std::string tooMuchWorkText();

// Whether the model is thinner than a first layer, so that a slicer finds nothing to print.
bool thinnerThanFirstLayer(const PrintModel& model);

// The model as binary STL.
void writeStlModel(std::ostream& out, const PrintModel& model);

// The model as a 3MF package: one object whose facets carry their pen colours.
void write3mfModel(std::ostream& out, const PrintModel& model);
