#pragma once

#include "writers/WorkerBudget.h"

#include <tbb/global_control.h>
#include <tbb/task_arena.h>

#include <cstdint>
#include <utility>

// Runs work, and every parallel loop inside it, on no more threads than can start now beside
// bytes of the work's own memory. TBB on its own starts a thread per core, and a thread that
// cannot start under a limit of address space ends the process from inside TBB.
template<class Work> void withinWorkerBudget(std::uint64_t bytes, Work&& work)
{
    const std::size_t threads = workerCountNow(bytes);
    const tbb::global_control parallelism(tbb::global_control::max_allowed_parallelism, threads);
    const tbb::global_control stack(tbb::global_control::thread_stack_size, kWorkerStackBytes);
    tbb::task_arena arena { int(threads) };
    arena.execute(std::forward<Work>(work));
}
