#pragma once

#include <optional>
#include <string>

// The size of a model along x, y and z, in millimetres (an OBJ's turtle units, which slicers
// read as millimetres).
struct ModelExtent
{
    double x = 0;
    double y = 0;
    double z = 0;
};

// The box round an OBJ file's vertices, read back from the written file so that it is the size
// of what was saved. Nothing when the file cannot be read or holds no finite vertex.
std::optional<ModelExtent> objExtent(const std::string& path);
