#pragma once

#include <cstdint>

// How many more command records the memory can hold, as far as the system tells: a share of
// what availableMemory() reports for each record, with what its block costs around it.
std::uint64_t recordsMemoryHolds();
