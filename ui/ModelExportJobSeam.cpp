/*
 * Holds one builder for the whole program, which seams swap; nested ones must end in reverse
 * order, or a builder outlasts its seam.
 */
#include "ui/ModelExportJobSeam.h"

#include <utility>

namespace {

ModelExportJobSeam::Builder& builderInUse()
{
    static ModelExportJobSeam::Builder builder;
    return builder;
}

} // namespace

ModelExportJobSeam::ModelExportJobSeam(Builder builder)
    : before_(std::exchange(builderInUse(), std::move(builder)))
{
}

ModelExportJobSeam::~ModelExportJobSeam()
{
    builderInUse() = std::move(before_);
}

ModelExportJobSeam::Builder ModelExportJobSeam::current()
{
    // Empty while no seam has set one, and then buildPrintModel does the work.
    if (builderInUse()) {
        return builderInUse();
    }
    return [](const PrintStrokes& strokes, const TubeSettings& tubes, bool colours,
              const SolidControl* control) {
        return buildPrintModel(strokes, tubes, colours, control);
    };
}
