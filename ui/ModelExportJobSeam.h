#pragma once

#include "writers/MeshExport.h"

#include <functional>

// What builds the model on ModelExportJob's worker: buildPrintModel, or, for as long as a
// ModelExportJobSeam lives, the builder it was given. Tests make a build as slow as they need
// without a drawing that takes long; the seam puts the builder before it back when it ends, so
// nothing outlives a test.
class ModelExportJobSeam
{
public:
    using Builder = std::function<PrintModel(const PrintStrokes&, const TubeSettings&, bool colours,
                                             const SolidControl*)>;

    explicit ModelExportJobSeam(Builder builder);
    ~ModelExportJobSeam();
    ModelExportJobSeam(const ModelExportJobSeam&) = delete;
    ModelExportJobSeam& operator=(const ModelExportJobSeam&) = delete;

    // The builder in use now; called on the window's thread.
    static Builder current();

private:
    Builder before_;
};
