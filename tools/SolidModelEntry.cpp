#include "tools/SolidModel.h"

// The only name the module shows; the copies of the core it holds stay its own.
extern "C" __attribute__((visibility("default"))) const SolidModel* zozazuroziSolidModel()
{
    return &solidModel();
}
