#pragma once

#include <optional>
#include <string>

// The size of a written model along x, y and z, in the file's units (millimetres for the STL,
// whose scale the writer applies; turtle units for OBJ, which slicers read as millimetres).
struct ModelExtent
{
    double x = 0;
    double y = 0;
    double z = 0;
};

// Read back from the written file, so that it is the size of what was saved, whatever made it.
// Nothing when the file cannot be read or holds no finite point.
std::optional<ModelExtent> binaryStlExtent(const std::string& path);
std::optional<ModelExtent> objExtent(const std::string& path);
