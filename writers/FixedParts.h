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
