/*
 * Measures what opening a command file costs a process that has not opened one before. The parent
 * starts its own executable again with the path joined to a marker argument, the child prints two
 * numbers to its standard output, and the parent reads them through a pipe. Both sides rely on the
 * same text: faults first, then nanoseconds.
 */
#include "bench/OpenOnce.h"

#include "bench/CpuClock.h"
#include "commands/Pumoliste_U.h"

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>

extern char** environ;

namespace {

std::int64_t minorFaults()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    // Both kinds count, so a page adds one fault whether or not it had to be read from disk.
    return usage.ru_minflt + usage.ru_majflt;
}

} // namespace

int openOnceAndReport(const std::string& path)
{
    const std::int64_t faultsBefore = minorFaults();
    const std::int64_t cpuBefore = threadCpuNanoseconds();
    {
        // The block ends before the second readings, so freeing the list is part of both figures.
        tpumoliste liste;
        liste.dateiname = path;
        liste.oeffnen();
        // An empty list counts as a failed opening: the non-zero result becomes the exit status,
        // and the parent throws.
        if (liste.count() == 0) {
            return 1;
        }
    }
    const std::int64_t cpu = threadCpuNanoseconds() - cpuBefore;
    const std::int64_t faults = minorFaults() - faultsBefore;
    std::printf("%lld %lld\n", static_cast<long long>(faults), static_cast<long long>(cpu));
    return 0;
}

OpenOnceFigures openInFreshProcess(const std::string& path)
{
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) {
        throw std::runtime_error("pipe");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    const std::string argument = kOpenOnceArgument + path;
    char self[] = "/proc/self/exe";
    char* argv[] = { self, const_cast<char*>(argument.c_str()), nullptr };
    pid_t child = 0;
    const int spawned = posix_spawn(&child, self, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    if (spawned != 0) {
        ::close(pipeEnds[0]);
        throw std::runtime_error("spawn");
    }
    char text[128] = {};
    std::size_t used = 0;
    // Reads until no write end of the pipe is open, which is why the parent has closed its own.
    // One byte is never filled, so the text stays zero-terminated for sscanf.
    while (used + 1 < sizeof text) {
        const ssize_t got = ::read(pipeEnds[0], text + used, sizeof text - 1 - used);
        if (got <= 0) {
            break;
        }
        used += static_cast<std::size_t>(got);
    }
    ::close(pipeEnds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    long long faults = 0, nanoseconds = 0;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0
        || std::sscanf(text, "%lld %lld", &faults, &nanoseconds) != 2) {
        throw std::runtime_error("the opening child failed");
    }
    return { faults, nanoseconds };
}
