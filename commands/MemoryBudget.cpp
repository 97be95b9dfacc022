#include "commands/MemoryBudget.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>

#include <sys/resource.h>
#include <sys/sysinfo.h>
#include <unistd.h>

namespace {

constexpr std::uint64_t kUnknown = std::numeric_limits<std::uint64_t>::max();

// The kernel's estimate of memory that can be had without swapping, plus free swap; the plain
// free figures where the estimate is missing.
std::uint64_t systemMemory()
{
    std::uint64_t availableKiB = kUnknown;
    std::uint64_t swapFreeKiB = 0;
    if (std::FILE* info = std::fopen("/proc/meminfo", "re")) {
        char line[256];
        while (std::fgets(line, sizeof line, info)) {
            unsigned long long kib = 0;
            if (std::sscanf(line, "MemAvailable: %llu kB", &kib) == 1)
                availableKiB = kib;
            else if (std::sscanf(line, "SwapFree: %llu kB", &kib) == 1)
                swapFreeKiB = kib;
        }
        std::fclose(info);
    }
    if (availableKiB != kUnknown)
        return (availableKiB + swapFreeKiB) * 1024;
    struct sysinfo si = {};
    if (::sysinfo(&si) != 0)
        return kUnknown;
    return (std::uint64_t { si.freeram } + si.bufferram + si.freeswap) * si.mem_unit;
}

// Field index of /proc/self/statm: 0 the whole address space, 5 data and stack; in pages.
std::uint64_t usedPages(int field)
{
    unsigned long long values[7] = {};
    std::FILE* statm = std::fopen("/proc/self/statm", "re");
    if (!statm)
        return 0;
    const int n = std::fscanf(statm, "%llu %llu %llu %llu %llu %llu %llu", &values[0], &values[1],
                              &values[2], &values[3], &values[4], &values[5], &values[6]);
    std::fclose(statm);
    return n > field ? values[field] : 0;
}

std::uint64_t roomUnderLimit(int resource, int statmField)
{
    rlimit limit {};
    if (::getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return kUnknown;
    const std::uint64_t used = usedPages(statmField) * static_cast<std::uint64_t>(::getpagesize());
    return limit.rlim_cur > used ? limit.rlim_cur - used : 0;
}

} // namespace

std::uint64_t availableMemory()
{
    return std::min(
        { systemMemory(), roomUnderLimit(RLIMIT_AS, 0), roomUnderLimit(RLIMIT_DATA, 5) });
}
