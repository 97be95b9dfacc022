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

// The parts as a 3MF package in millimetres: one object per part, each with its colour as a
// base material, all placed as they lie.
void write3mf(std::ostream& out, const std::vector<SolidPart>& parts);
