// Times the page's drawing on the benchmark's sphere of a million commands, natively and as
// WebAssembly (under node or in a browser): a full redraw after a turn of the view, and one
// "Ausführen" and "Rückgängig" at the end of the list. Prints medians in milliseconds.
// Run by hand or by scripts/web-bench; never registered as a test.

#include "bench/Programs.h"
#include "document/DrawingDocument.h"
#include "platform/Colors.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

template<class Call> double milliseconds(Call call)
{
    const auto start = std::chrono::steady_clock::now();
    call();
    const auto end = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::milli>(end - start).count();
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    const std::size_t n = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 1000000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 9;
    DrawingDocument drawing;
    drawing.start(378, 436, clBlack, clWhite);
    drawing.append(sphereProgram(n));
    drawing.turnTo(0, 30);
    std::vector<double> redraws, appends, undos;
    for (int i = 0; i < rounds; ++i) {
        redraws.push_back(milliseconds([&] { drawing.turnTo(0, 30 + (i % 2 == 0 ? 1 : 0)); }));
    }
    for (int i = 0; i < rounds; ++i) {
        appends.push_back(milliseconds([&] { drawing.append(1, "20", ',', clRed, true); }));
        undos.push_back(milliseconds([&] { drawing.undo(); }));
    }
    std::printf("commands %zu redraw %.3f ms append %.3f ms undo %.3f ms\n", n, median(redraws),
                median(appends), median(undos));
    return 0;
}
