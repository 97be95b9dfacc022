/*
 * Fills the table of solid-model functions with direct calls, so that solidModel() has nothing to
 * load at run time.
 */
#include "tools/SolidModel.h"

#include "writers/PrintModelFile.h"

const SolidModel& solidModel()
{
    static constexpr SolidModel linked {
        .collect =
            [](const MoveReplay& replay, MoveObserver* also) {
                // Held as const, so that several models can be built from one collection without
                // changing it.
                return std::shared_ptr<const PrintStrokes>(
                    std::make_shared<PrintStrokes>(collectPrintStrokes(replay, also)));
            },
        .build = [](const PrintStrokes& strokes, const TubeSettings& tubes,
                    bool colours) { return buildPrintModel(strokes, tubes, colours); },
        .describe = describePrintModel,
        .tooMuchWorkText = tooMuchWorkText,
        .write = writeSolidBytes,
    };
    return linked;
}
