#include "bench/OpenOnce.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char** argv)
{
    // A child started by the fresh-process benchmark: open one file, report, done.
    if (argc == 2
        && std::strncmp(argv[1], kOpenOnceArgument, std::strlen(kOpenOnceArgument)) == 0) {
        return openOnceAndReport(argv[1] + std::strlen(kOpenOnceArgument));
    }
    // The window benchmark needs an application object but no display.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
