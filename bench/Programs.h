#pragma once

#include "commands/Befehl.h"

#include <cstddef>
#include <vector>

// The two fixed command programs of the benchmarks.
// "sphere": 36 x (vw 20, li 10), then nre 10, repeated; stays inside the default picture.
std::vector<tbefehl> sphereProgram(std::size_t n);
// "walk": seeded pseudo-random commands that wander far outside the picture.
std::vector<tbefehl> walkProgram(std::size_t n);
