#include "writers/MeshExport.h"

#include "writers/DrawPicture.h"
#include "writers/ObjWriter.h"
#include "writers/StlWriter.h"
#include "writers/TubePath.h"

namespace {

void replayMoves(tpumoliste& liste, const PictureSettings& picture, MoveObserver& observer)
{
    drawPicture(liste, picture, RedrawObservers { nullptr, &observer });
}

} // namespace

std::vector<TColor> writeObjPath(tpumoliste& liste, const PictureSettings& picture,
                                 std::ostream& out, std::string_view materialFile)
{
    ObjWriter writer(out, materialFile);
    replayMoves(liste, picture, writer);
    return writer.colours();
}

StlPlan planStl(tpumoliste& liste, const PictureSettings& picture, const TubeSettings& tubes)
{
    TubePath path(tubes.scale, tubes.tube, [](std::span<const StlFacet>) {});
    replayMoves(liste, picture, path);
    path.finish();
    return StlPlan { path.facetCount(), path.leftOut() };
}

std::uint64_t writeStlModel(tpumoliste& liste, const PictureSettings& picture,
                            const TubeSettings& tubes, const StlPlan& plan, std::ostream& out)
{
    writeStlHeader(out, static_cast<std::uint32_t>(plan.facets));
    TubePath path(tubes.scale, tubes.tube,
                  [&out](std::span<const StlFacet> facets) { writeStlFacets(out, facets); });
    replayMoves(liste, picture, path);
    path.finish();
    return path.facetCount();
}
