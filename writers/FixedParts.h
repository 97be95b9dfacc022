#pragma once

#include <tbb/parallel_for.h>

#include <algorithm>
#include <cstddef>
#include <vector>

// Work over n items split into parts of a fixed size, whatever the number of threads: what each
// part finds, joined part by part in order, comes out the same to the last bit on two cores and
// on sixteen, sums of floating-point numbers included.
inline std::size_t fixedPartCount(std::size_t n, std::size_t size)
{
    return (n + size - 1) / size;
}

// Calls work(part, begin, end) for every part, in parallel.
template<class Work> void forEachFixedPart(std::size_t n, std::size_t size, Work&& work)
{
    tbb::parallel_for(std::size_t(0), fixedPartCount(n, size), [&](std::size_t part) {
        work(part, part * size, std::min(n, (part + 1) * size));
    });
}

// value(begin, end) of every part, in the parts' order.
template<class T, class Value>
std::vector<T> fixedPartValues(std::size_t n, std::size_t size, Value&& value)
{
    std::vector<T> values(fixedPartCount(n, size));
    forEachFixedPart(n, size, [&](std::size_t part, std::size_t begin, std::size_t end) {
        values[part] = value(begin, end);
    });
    return values;
}

// make(i) for every i in [0, n) for which keep(i), in the order of i: counted part by part,
// then made side by side.
template<class T, class Keep, class Make>
std::vector<T> keptInOrder(std::size_t n, Keep&& keep, Make&& make)
{
    constexpr std::size_t kPart = std::size_t { 1 } << 14;
    const std::vector<std::size_t> counts
        = fixedPartValues<std::size_t>(n, kPart, [&](std::size_t begin, std::size_t end) {
              std::size_t count = 0;
              for (std::size_t i = begin; i < end; ++i) {
                  count += keep(i) ? 1 : 0;
              }
              return count;
          });
    std::vector<std::size_t> start(counts.size() + 1, 0);
    for (std::size_t p = 0; p < counts.size(); ++p) {
        start[p + 1] = start[p] + counts[p];
    }
    std::vector<T> kept(start.back());
    forEachFixedPart(n, kPart, [&](std::size_t part, std::size_t begin, std::size_t end) {
        std::size_t at = start[part];
        for (std::size_t i = begin; i < end; ++i) {
            if (keep(i)) {
                kept[at++] = make(i);
            }
        }
    });
    return kept;
}
