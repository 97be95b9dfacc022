#include "tools/MeshOutput.h"

#include "commands/FileErrors.h"

#include "tools/MessageText.h"
#include "tools/PmoRender.h"
#include "tools/RenderOptions.h"
#include "writers/MeshExport.h"
#include "writers/ObjWriter.h"
#include "writers/OutputFile.h"
#include "writers/PrintStrokes.h"
#include "writers/ThreeMfWriter.h"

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
    // Both new or both as they were: an OBJ must not name materials its file lacks.
    const PairFailure failure = writeOutputFilePair(
        path, [&](std::ostream& out) { colours = writeObjPath(liste, options, out, materialFile); },
        materialPath, [&](std::ostream& out) { writeMtl(out, colours); });
    return failure.reason.empty() ? kExitSuccess : cannotWrite(failure.path, failure.reason, err);
}

int savePrintModel(tpumoliste& liste, const RenderOptions& options, const std::string& path,
                   std::ostream& err, std::uint64_t maxFacets)
{
    const bool threeMf = options.format == OutputFormat::threeMf;
    const PrintModel model = buildPrintModel(liste, options, options, threeMf);
    if (model.leftOut > 0) {
        err << shownName(path) << ": warning: " << model.leftOut
            << " moves left out: not finite or beyond " << static_cast<long>(kMaxModelCoordinate)
            << " turtle units\n";
    }
    if (model.empty) {
        err << shownName(path) << ": nothing to print: the drawing has no line\n";
        return kExitFileError;
    }
    if (model.tooLarge) {
        err << shownName(path) << ": not written: the model would be larger than "
            << static_cast<long>(kMaxModelSide / 1000) << " m; choose a smaller --scale\n";
        return kExitUsage;
    }
    const std::uint64_t facets = model.triangleCount();
    if (facets > maxFacets) {
        err << shownName(path) << ": not written: the model would have " << facets
            << " facets, more than " << maxFacets
            << "; draw fewer or shorter strokes or split the drawing\n";
        return kExitUsage;
    }
    err << shownName(path) << ": " << describePrintModel(model, options) << '\n';
    if (threeMf) {
        // The package is made whole in memory anyway; its file is written in one go.
        std::ostringstream package;
        try {
            write3mfModel(package, model);
        } catch (const ThreeMfError& e) {
            return cannotWrite(path, e.what(), err);
        }
        const std::string failure = writeOutputFile(path, package.str());
        return failure.empty() ? kExitSuccess : cannotWrite(path, failure, err);
    }
    const std::uint64_t size = kStlHeaderBytes + kStlFacetBytes * facets;
    const std::string failure = writeStreamedOutputFile(
        path, size, [&](std::ostream& out) { writeStlModel(out, model); });
    return failure.empty() ? kExitSuccess : cannotWrite(path, failure, err);
}

} // namespace

int saveMesh(tpumoliste& liste, const RenderOptions& options, const std::string& path,
             std::ostream& err, std::uint64_t maxFacets)
{
    if (options.format == OutputFormat::obj) {
        return saveObj(liste, options, path, err);
    }
    return savePrintModel(liste, options, path, err, maxFacets);
}
