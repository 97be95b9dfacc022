/*
 * Writes a drawing's path as OBJ files, printable solids or both, and turns failures into a
 * message on err and an exit status. The two single-target functions wrap their drawing as a
 * replay and hand it to saveMeshes, which does the work for all formats. Strokes collected once
 * are shared by the solids, each of which is then built, checked and written by itself. A target
 * that returns an error status does not keep the later ones from being tried.
 */
#include "tools/MeshOutput.h"

#include "commands/FileErrors.h"

#include "tools/ExitStatus.h"
#include "tools/MessageText.h"
#include "tools/SolidModel.h"
#include "writers/DrawPicture.h"
#include "writers/ObjWriter.h"
#include "writers/OutputFile.h"
#include "writers/PrintStrokes.h"
#include "writers/SolidFile.h"

#include <algorithm>
#include <filesystem>
#include <memory>

namespace {

int cannotWrite(const std::string& path, const std::string& failure, std::ostream& err)
{
    err << shownName(path) << ": cannot be written: " << failure << '\n';
    return kExitFileError;
}

// Writes the OBJ and its material file from one replay; with solids, the same replay also
// collects into strokes the strokes of the printable models written beside it.
int saveObj(const MoveReplay& replay, const std::string& path, std::ostream& err,
            const SolidModel* solids, std::shared_ptr<const PrintStrokes>& strokes)
{
    const std::string materialPath = materialPathFor(path);
    // The OBJ names its material file without a folder, so the reference holds as long as the two
    // files stay side by side.
    const std::string materialFile = std::filesystem::path(materialPath).filename().string();
    // Filled while the OBJ is written and read by the material file's lambda, so the OBJ has to be
    // written first.
    std::vector<TColor> colours;
    // Both new or both as they were: an OBJ must not name materials its file lacks. The OBJ's
    // writing may run more than once; each run is a whole replay.
    const PairFailure failure = writeOutputFilePair(
        path,
        [&](std::ostream& out) {
            // Made anew in each run, so that vertex numbers and colours start afresh; strokes and
            // colours are assigned and not added to, for the same reason.
            ObjWriter writer(out, materialFile);
            if (solids != nullptr)
                strokes = solids->collect(replay, &writer);
            else
                replay(writer);
            colours = writer.colours();
        },
        materialPath, [&](std::ostream& out) { writeMtl(out, colours); });
    return failure.reason.empty() ? kExitSuccess : cannotWrite(failure.path, failure.reason, err);
}

// The refusals all come before writeSolidFile, so a refused model never reaches the output path.
// Moves left out only cause a warning. A drawing without a line counts as a file error, while a
// model over a limit counts as a usage error.
int savePrintModel(const SolidModel& solids, const PrintStrokes& strokes,
                   const RenderOptions& options, const OutputFormatInfo& format,
                   const std::string& path, std::ostream& err, std::uint64_t maxFacets)
{
    const PrintModel model = solids.build(strokes, options, format.colours);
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
        // The limit is kept in millimetres, hence the division for a text in metres.
        err << shownName(path) << ": not written: the model would be larger than "
            << static_cast<long>(kMaxModelSide / 1000) << " m; choose a smaller --scale\n";
        return kExitUsage;
    }
    if (model.tooMuchWork) {
        err << shownName(path) << ": nicht geschrieben: " << solids.tooMuchWorkText()
            << " (--tube, --scale)\n";
        return kExitUsage;
    }
    const std::uint64_t facets = model.triangleCount();
    // A model of exactly maxFacets facets is still written.
    if (facets > maxFacets) {
        err << shownName(path) << ": not written: the model would have " << facets
            << " facets, more than " << maxFacets
            << "; draw fewer or shorter strokes or split the drawing\n";
        return kExitUsage;
    }
    // Reported before the writing starts, so the line appears even if the writing then fails.
    err << shownName(path) << ": " << solids.describe(model, options) << '\n';
    const std::string failure = writeSolidFile(format.solid, path, facets, [&](std::ostream& out) {
        solids.write(out, model, format.solid);
    });
    return failure.empty() ? kExitSuccess : cannotWrite(path, failure, err);
}

} // namespace

int saveMeshes(const MoveReplay& replay, const RenderOptions& options,
               const std::vector<MeshTarget>& targets, std::ostream& err, std::uint64_t maxFacets)
{
    const bool printable = std::any_of(targets.begin(), targets.end(),
                                       [](const MeshTarget& t) { return isSolid(t.format); });
    // Had before anything is written: without it no solid can be made.
    const SolidModel* solids = printable ? &solidModel() : nullptr;
    // Stays empty until a replay has collected, and both loops use that as the sign that
    // collecting is still to be done.
    std::shared_ptr<const PrintStrokes> strokes;
    int status = kExitSuccess;
    // The path's own lines first: their replay can collect the solids' strokes as well.
    for (const MeshTarget& target : targets) {
        if (!isSolid(target.format)) {
            // With an OBJ, an STL and a 3MF target, the OBJ's replay collects and both solids use
            // the result. A second OBJ gets null here and is only written.
            const SolidModel* alsoCollect = strokes ? nullptr : solids;
            // The larger status is the graver one: a file error (1) followed by a refused solid
            // (2) gives 2.
            status = std::max(status, saveObj(replay, target.path, err, alsoCollect, strokes));
        }
    }
    for (const MeshTarget& target : targets) {
        if (!isSolid(target.format)) {
            continue;
        }
        // Reached with no strokes when there is no OBJ target, or when an OBJ failed before its
        // replay began. A solid target also means that solids is not null here.
        if (!strokes) {
            strokes = solids->collect(replay, nullptr);
        }
        status = std::max(status,
                          savePrintModel(*solids, *strokes, options, formatInfo(target.format),
                                         target.path, err, maxFacets));
    }
    return status;
}

int saveStreamedModel(const RecordSource& records, const RenderOptions& options,
                      const std::string& path, std::ostream& err)
{
    // Each call draws into a fresh picture, so nothing carries over from one run to the next. The
    // captured references hold because records and options outlive this call.
    const MoveReplay replay = [&records, &options](MoveObserver& observer) {
        tpumoliste picture;
        drawStreamedPicture(picture, options, records, RedrawObservers { nullptr, &observer },
                            PictureUse::observersOnly);
    };
    return saveMeshes(replay, options, { { options.format, path } }, err);
}

int saveMesh(tpumoliste& liste, const RenderOptions& options, const std::string& path,
             std::ostream& err, std::uint64_t maxFacets)
{
    // The caller's own facet limit is passed on here, whereas the streamed model takes the
    // default.
    return saveMeshes(movesOf(liste, options), options, { { options.format, path } }, err,
                      maxFacets);
}
