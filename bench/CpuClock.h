#pragma once

#include <time.h>

#include <cstdint>

// CPU time of the calling thread in nanoseconds: what a benchmark phase costs, whatever else the
// machine is doing at the same time.
inline std::int64_t threadCpuNanoseconds()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return std::int64_t { t.tv_sec } * 1'000'000'000 + t.tv_nsec;
}

// Adds the CPU time of one phase of an iteration to a running total.
class PhaseClock
{
public:
    template<class F> void run(F&& phase)
    {
        const std::int64_t start = threadCpuNanoseconds();
        phase();
        total_ += threadCpuNanoseconds() - start;
    }
    double milliseconds() const { return static_cast<double>(total_) / 1e6; }

private:
    std::int64_t total_ = 0;
};

// CPU time of the whole process in nanoseconds: the calling thread's and that of every thread
// drawing for it.
inline std::int64_t processCpuNanoseconds()
{
    timespec t {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return std::int64_t { t.tv_sec } * 1'000'000'000 + t.tv_nsec;
}

inline std::int64_t wallNanoseconds()
{
    timespec t {};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return std::int64_t { t.tv_sec } * 1'000'000'000 + t.tv_nsec;
}

// The process's CPU time and the wall time of one phase, added up over the iterations.
class ProcessPhaseClock
{
public:
    template<class F> void run(F&& phase)
    {
        const std::int64_t cpu = processCpuNanoseconds();
        const std::int64_t wall = wallNanoseconds();
        phase();
        cpu_ += processCpuNanoseconds() - cpu;
        wall_ += wallNanoseconds() - wall;
    }
    double cpuMilliseconds() const { return static_cast<double>(cpu_) / 1e6; }
    double wallMilliseconds() const { return static_cast<double>(wall_) / 1e6; }

private:
    std::int64_t cpu_ = 0;
    std::int64_t wall_ = 0;
};
