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
