#include "writers/WorkerBudget.h"

#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <new>
#include <thread>

namespace {

// The address space the process holds, from /proc; 0 when it cannot be read.
std::uint64_t addressSpaceUsed()
{
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (f == nullptr) {
        return 0;
    }
    unsigned long long pages = 0;
    const int read = std::fscanf(f, "%llu", &pages);
    std::fclose(f);
    const long pageSize = sysconf(_SC_PAGESIZE);
    return read == 1 && pageSize > 0 ? pages * std::uint64_t(pageSize) : 0;
}

// The tighter of the limits of address space and of data, in bytes; 0 when there is none. Both
// count the arenas' reservations.
std::uint64_t addressSpaceLimit()
{
    std::uint64_t cap = 0;
    for (const int resource : { RLIMIT_AS, RLIMIT_DATA }) {
        rlimit limit {};
        if (getrlimit(resource, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
            cap = cap == 0 ? limit.rlim_cur : std::min<std::uint64_t>(cap, limit.rlim_cur);
        }
    }
    return cap;
}

} // namespace

std::size_t workerCount(std::size_t cores, std::uint64_t limit, std::uint64_t used,
                        std::uint64_t work)
{
    std::size_t count = std::clamp<std::size_t>(cores, 1, kMaxWorkers);
    if (limit == 0) {
        return count;
    }
    const std::uint64_t needed = used + work;
    const std::uint64_t spare = limit > needed ? limit - needed : 0;
    // The calling thread is there already; each further one needs its room.
    const std::uint64_t more = spare / kWorkerAddressSpace;
    return std::min<std::uint64_t>(count, 1 + more);
}

std::size_t workerCountNow(std::uint64_t work)
{
    const std::uint64_t cap = addressSpaceLimit();
    return workerCount(std::thread::hardware_concurrency(), cap, cap == 0 ? 0 : addressSpaceUsed(),
                       work);
}

void requireAddressSpace(std::uint64_t bytes)
{
    if (addressSpaceLimit() == 0 || bytes == 0) {
        return;
    }
    // Reserved and given back at once: no page of it is touched.
    void* room = mmap(nullptr, bytes, PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (room == MAP_FAILED) {
        throw std::bad_alloc();
    }
    munmap(room, bytes);
}
