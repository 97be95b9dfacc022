#pragma once

#include <cstdint>

// How many more command records the memory can hold, as far as the system tells: a share of
// what availableMemory() reports for each record, with what its block costs around it.
std::uint64_t recordsMemoryHolds();

// The most memory the records of one command list may take when files are read into it,
// whatever the machine has: 256 MiB, 11,184,810 commands. A file that would take the list
// beyond it is refused before anything is read or changed.
inline constexpr std::uint64_t kCommandListBudget = std::uint64_t { 256 } << 20;

// How many more records a list that holds `held` records can take from a file or a repetition:
// within kCommandListBudget, so that whatever the list holds can be saved and opened again, and
// within the memory.
std::uint64_t recordsListCanTake(std::uint64_t held);
