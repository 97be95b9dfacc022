#include "tools/MeshOutput.h"

#include "tools/MeshExport.h"
#include "tools/ObjWriter.h"
#include "tools/PmoRender.h"
#include "tools/RenderOptions.h"
#include "tools/TubePath.h"

#include <filesystem>
#include <fstream>

namespace {

int cannotWrite(const std::string& path, std::ostream& err)
{
    err << path << ": cannot be written\n";
    return kExitFileError;
}

int saveObj(tpumoliste& liste, const RenderOptions& options, const std::string& path,
            std::ostream& err)
{
    const std::string materialPath = materialPathFor(path);
    std::vector<TColor> colours;
    {
        std::ofstream obj(path, std::ios::binary | std::ios::trunc);
        if (!obj) {
            return cannotWrite(path, err);
        }
        colours = writeObjPath(liste, options, obj,
                               std::filesystem::path(materialPath).filename().string());
        obj.close();
        if (obj.fail()) {
            return cannotWrite(path, err);
        }
    }
    std::ofstream mtl(materialPath, std::ios::binary | std::ios::trunc);
    if (!mtl) {
        return cannotWrite(materialPath, err);
    }
    writeMtl(mtl, colours);
    mtl.close();
    return mtl.fail() ? cannotWrite(materialPath, err) : kExitSuccess;
}

int saveStl(tpumoliste& liste, const RenderOptions& options, const std::string& path,
            std::ostream& err, std::uint64_t maxFacets)
{
    const StlPlan plan = planStl(liste, options);
    if (plan.facets > maxFacets) {
        err << path << ": not written: the model would have " << plan.facets
            << " facets, more than " << maxFacets
            << "; draw fewer or shorter strokes or split the drawing\n";
        return kExitUsage;
    }
    if (plan.leftOut > 0) {
        err << path << ": warning: " << plan.leftOut
            << " segments or joints left out: not finite, beyond "
            << static_cast<long>(kMaxModelCoordinate)
            << " mm, or too small to tell apart in single precision\n";
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) {
        return cannotWrite(path, err);
    }
    writeStlModel(liste, options, plan, out);
    out.close();
    return out.fail() ? cannotWrite(path, err) : kExitSuccess;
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
