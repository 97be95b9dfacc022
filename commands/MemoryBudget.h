#pragma once

#include <cstdint>

// The bytes this process can still allocate, as far as the system tells: the memory and swap
// it has available, and the room left under the process's address-space and data limits.
std::uint64_t availableMemory();
