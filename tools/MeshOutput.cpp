#include "tools/MeshOutput.h"

#include "tools/MessageText.h"
#include "tools/PmoRender.h"
#include "tools/RenderOptions.h"
#include "writers/MeshExport.h"
#include "writers/ObjWriter.h"
#include "writers/OutputFile.h"
#include "writers/TubePath.h"

#include <filesystem>
#include <sstream>

namespace {

int cannotWrite(const std::string& path, const std::string& failure, std::ostream& err)
{
    err << shownName(path) << ": cannot be written: " << failure << '\n';
    return kExitFileError;
}

int saveObj(tpumoliste& liste, const RenderOptions& options, const std::string& path,
            std::ostream& err)
{
    const std::string materialPath = materialPathFor(path);
    const std::string materialFile = std::filesystem::path(materialPath).filename().string();
    std::vector<TColor> colours;
    const std::string failure = writeStreamedOutputFile(path, [&](std::ostream& out) {
        colours = writeObjPath(liste, options, out, materialFile);
    });
    if (!failure.empty()) {
        return cannotWrite(path, failure, err);
    }
    std::ostringstream materials;
    writeMtl(materials, colours);
    const std::string materialFailure = writeOutputFile(materialPath, materials.str());
    return materialFailure.empty() ? kExitSuccess : cannotWrite(materialPath, materialFailure, err);
}

int saveStl(tpumoliste& liste, const RenderOptions& options, const std::string& path,
            std::ostream& err, std::uint64_t maxFacets)
{
    const StlPlan plan = planStl(liste, options, options);
    if (plan.facets > maxFacets) {
        err << shownName(path) << ": not written: the model would have " << plan.facets
            << " facets, more than " << maxFacets
            << "; draw fewer or shorter strokes or split the drawing\n";
        return kExitUsage;
    }
    if (plan.leftOut > 0) {
        err << shownName(path) << ": warning: " << plan.leftOut
            << " segments or joints left out: not finite, beyond "
            << static_cast<long>(kMaxModelCoordinate)
            << " mm, or too small to tell apart in single precision\n";
    }
    const std::uint64_t size = kStlHeaderBytes + kStlFacetBytes * plan.facets;
    const std::string failure = writeStreamedOutputFile(
        path, size, [&](std::ostream& out) { writeStlModel(liste, options, options, plan, out); });
    return failure.empty() ? kExitSuccess : cannotWrite(path, failure, err);
}

} // namespace

int saveMesh(tpumoliste& liste, const RenderOptions& options, const std::string& path,
             std::ostream& err, std::uint64_t maxFacets)
{
    if (options.format == OutputFormat::obj) {
        return saveObj(liste, options, path, err);
    }
    return saveStl(liste, options, path, err, maxFacets);
}
