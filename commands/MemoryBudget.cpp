#include "commands/MemoryBudget.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <string>

#include <sys/resource.h>
#if !defined(__EMSCRIPTEN__)
#include <sys/sysinfo.h>
#endif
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
#if defined(__EMSCRIPTEN__)
    return kUnknown; // WebAssembly's C library has no sysinfo; its memory is the module's own
#else
    struct sysinfo si = {};
    if (::sysinfo(&si) != 0)
        return kUnknown;
    return (std::uint64_t { si.freeram } + si.bufferram + si.freeswap) * si.mem_unit;
#endif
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

// The number a control group file holds; kUnknown for "max", a missing file or no number.
std::uint64_t numberIn(const std::string& path)
{
    std::ifstream in(path);
    std::string text;
    if (!(in >> text) || text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
        return kUnknown;
    errno = 0;
    const unsigned long long value = std::strtoull(text.c_str(), nullptr, 10);
    return errno == 0 ? value : kUnknown;
}

// What the process's own address space leaves: a 32-bit process reaches at most 4 GiB, however
// much memory the system has.
std::uint64_t roomInAddressSpace()
{
    if constexpr (sizeof(void*) >= sizeof(std::uint64_t)) {
        return kUnknown;
    } else {
        const std::uint64_t whole
            = std::uint64_t { std::numeric_limits<std::uintptr_t>::max() } + 1;
        const std::uint64_t used = usedPages(0) * static_cast<std::uint64_t>(::getpagesize());
        return whole > used ? whole - used : 0;
    }
}

// Limits at or above this mean none: cgroup v1 reports "no limit" as nearly 2^63.
constexpr std::uint64_t kNoLimit = std::uint64_t { 1 } << 60;

std::uint64_t roomIn(const std::string& folder, const char* limitFile, const char* usageFile)
{
    const std::uint64_t limit = numberIn(folder + "/" + limitFile);
    if (limit == kUnknown || limit >= kNoLimit)
        return kUnknown;
    const std::uint64_t used = numberIn(folder + "/" + usageFile);
    if (used == kUnknown)
        return limit;
    return limit > used ? limit - used : 0;
}

// The smallest room of a group and of every group above it up to root; a container may see
// only its own group as the root.
std::uint64_t roomAlong(const std::string& root, std::string group, const char* limitFile,
                        const char* usageFile)
{
    std::uint64_t room = kUnknown;
    for (;;) {
        room = std::min(room, roomIn(root + group, limitFile, usageFile));
        if (group.empty() || group == "/")
            return room;
        const std::size_t slash = group.find_last_of('/');
        group = slash == std::string::npos || slash == 0 ? std::string() : group.substr(0, slash);
    }
}

} // namespace

std::uint64_t memoryRoomInControlGroups(const std::string& procCgroup, const std::string& sysRoot)
{
    std::ifstream in(procCgroup);
    std::string line;
    std::uint64_t room = kUnknown;
    while (std::getline(in, line)) {
        const std::size_t first = line.find(':');
        const std::size_t second = first == std::string::npos ? first : line.find(':', first + 1);
        if (second == std::string::npos)
            continue;
        const std::string controllers = line.substr(first + 1, second - first - 1);
        const std::string group = line.substr(second + 1);
        if (line.compare(0, first, "0") == 0 && controllers.empty()) {
            room = std::min(room, roomAlong(sysRoot, group, "memory.max", "memory.current"));
            room = std::min(room,
                            roomAlong(sysRoot + "/unified", group, "memory.max", "memory.current"));
        } else if (("," + controllers + ",").find(",memory,") != std::string::npos) {
            room = std::min(room,
                            roomAlong(sysRoot + "/memory", group, "memory.limit_in_bytes",
                                      "memory.usage_in_bytes"));
        }
    }
    return room;
}

std::uint64_t availableMemory()
{
    return std::min({ systemMemory(), roomInAddressSpace(), roomUnderLimit(RLIMIT_AS, 0),
                      roomUnderLimit(RLIMIT_DATA, 5),
                      memoryRoomInControlGroups("/proc/self/cgroup", "/sys/fs/cgroup") });
}
