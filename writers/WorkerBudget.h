#pragma once

#include <cstddef>
#include <cstdint>

// How many threads a parallel step of the model may use, so that starting them cannot fail.
// Every thread costs its stack and, once it allocates, an arena of the C library's allocator
// that reserves kWorkerAddressSpace of address space; under a limit of address space (ulimit
// -v) only as many threads start as fit beside the work's own memory. Never more than
// kMaxWorkers, never fewer than one (the calling thread, which needs no start).
inline constexpr std::size_t kMaxWorkers = 16;
inline constexpr std::size_t kWorkerStackBytes = std::size_t { 4 } << 20;
inline constexpr std::uint64_t kWorkerAddressSpace
    = (std::uint64_t { 128 } << 20) + kWorkerStackBytes;

// The address space a printable solid asks for before its work starts, the room of its level set
// (see buildSolid); with less under a limit it is refused at once.
inline constexpr std::uint64_t kSolidStartBytes = std::uint64_t { 64 } << 20;

// cores: the machine's; limit: the process's address space limit in bytes (0: none); used: the
// address space the process holds now; work: what the step itself will need.
std::size_t workerCount(std::size_t cores, std::uint64_t limit, std::uint64_t used,
                        std::uint64_t work);

// The same for this process now.
std::size_t workerCountNow(std::uint64_t work);

// Makes sure, under a limit of address space, that bytes more of it can be had now; throws
// std::bad_alloc otherwise. Code that cannot be left by an exception safely (OpenVDB's trees
// allocate as they are destroyed) asks this before it starts.
void requireAddressSpace(std::uint64_t bytes);
