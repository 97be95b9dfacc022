#pragma once

#include "writers/PrintSolid.h"

#include <ostream>
#include <stdexcept>
#include <vector>

// Raised when the package cannot be put together (out of memory in the ZIP library).
struct ThreeMfError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

// The solid as a 3MF package in millimetres: one object, placed as it lies, one build item; its
// pen colours are base materials, and each triangle names its own.
void write3mf(std::ostream& out, const SolidPart& solid);
