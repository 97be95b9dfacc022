#pragma once

#include <cstdint>
#include <string>

// What opening one command file costs a fresh process.
struct OpenOnceFigures
{
    std::int64_t pageFaults = 0;
    std::int64_t cpuNanoseconds = 0;
};

// The argument that makes the benchmark binary open one file and report, instead of running the
// benchmarks.
inline constexpr const char* kOpenOnceArgument = "--zoz-open-once=";

// In the child: opens the file into a new list and prints "faults nanoseconds" to stdout.
int openOnceAndReport(const std::string& path);
// In the parent: runs this binary as such a child and reads what it printed.
OpenOnceFigures openInFreshProcess(const std::string& path);
