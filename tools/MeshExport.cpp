/*
 * Feeds the pen moves of a redraw to a writer, as OBJ text or as STL facets. An STL takes two
 * passes, planStl first, because its header states the facet count ahead of the facets. Both
 * passes need the same list and options, or the planned count no longer fits what is written.
 */
#include "tools/MeshExport.h"

#include "tools/DrawPicture.h"
#include "tools/ObjWriter.h"
#include "tools/RenderOptions.h"
#include "tools/StlWriter.h"
#include "tools/TubePath.h"

namespace {

void replayMoves(tpumoliste& liste, const RenderOptions& options, MoveObserver& observer)
{
    drawPicture(liste, options, RedrawObservers { nullptr, &observer });
}

} // namespace

std::vector<TColor> writeObjPath(tpumoliste& liste, const RenderOptions& options, std::ostream& out,
                                 std::string_view materialFile)
{
    ObjWriter writer(out, materialFile);
    replayMoves(liste, options, writer);
    return writer.colours();
}

StlPlan planStl(tpumoliste& liste, const RenderOptions& options)
{
    // The empty sink drops the facets, so this pass only counts them and the moves left out.
    TubePath path(options.scale, options.tube, [](std::span<const StlFacet>) {});
    replayMoves(liste, options, path);
    path.finish();
    return StlPlan { path.facetCount(), path.leftOut() };
}

std::uint64_t writeStlModel(tpumoliste& liste, const RenderOptions& options, const StlPlan& plan,
                            std::ostream& out)
{
    writeStlHeader(out, static_cast<std::uint32_t>(plan.facets));
    TubePath path(options.scale, options.tube,
                  [&out](std::span<const StlFacet> facets) { writeStlFacets(out, facets); });
    replayMoves(liste, options, path);
    path.finish();
    return path.facetCount();
}
