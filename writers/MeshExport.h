#pragma once

#include "commands/Pumoliste_U.h"
#include "platform/Colors.h"
#include "writers/PictureSettings.h"
#include "writers/TubeSettings.h"

#include <cstdint>
#include <ostream>
#include <string_view>
#include <vector>

// Writes the list's pen-down path as OBJ text, from the very replay that draws its picture
// under the picture's view; returns the pen colours used, one material each, for writeMtl.
std::vector<TColor> writeObjPath(tpumoliste& liste, const PictureSettings& picture,
                                 std::ostream& out, std::string_view materialFile);

// What a printable model of the list would hold.
struct StlPlan
{
    std::uint64_t facets = 0;
    std::uint64_t leftOut = 0; // segments and joints that cannot be printed
};

// Replays the list once without writing, to learn the model's size before the first byte.
StlPlan planStl(tpumoliste& liste, const PictureSettings& picture, const TubeSettings& tubes);

// Writes the model that plan describes as binary STL (plan.facets at most kMaxStlFacets);
// returns the number of facets written, which is plan.facets unless the list changed.
std::uint64_t writeStlModel(tpumoliste& liste, const PictureSettings& picture,
                            const TubeSettings& tubes, const StlPlan& plan, std::ostream& out);
