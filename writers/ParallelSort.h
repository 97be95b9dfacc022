#pragma once

#include <tbb/parallel_for.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <type_traits>
#include <vector>

// Turns counts[part * buckets + b], how many items of each part fall into bucket b, into where
// each part's first item of each bucket goes when the buckets lie one after another and, within
// a bucket, the parts in order. start[b] becomes where bucket b begins; start[buckets] and the
// return value are the number of items.
inline std::size_t countsToPlaces(std::vector<std::size_t>& counts, std::size_t parts,
                                  std::size_t buckets, std::vector<std::size_t>& start)
{
    start.assign(buckets + 1, 0);
    std::size_t total = 0;
    for (std::size_t b = 0; b < buckets; ++b) {
        start[b] = total;
        for (std::size_t p = 0; p < parts; ++p) {
            const std::size_t count = counts[p * buckets + b];
            counts[p * buckets + b] = total;
            total += count;
        }
    }
    start[buckets] = total;
    return total;
}

// Sorts items by less, a strict weak order, on every core from the first step: the items are
// dealt, in parts of a fixed size, into buckets between splitters taken from an even sample, and
// the buckets are sorted side by side (a quicksort run in parallel partitions the whole list on
// one thread first). Items that less does not tell apart come out in the same order on any
// number of threads. Takes room for a second copy of the items while it works.
template<class T, class Less> void sortInParallel(std::vector<T>& items, Less less)
{
    static_assert(std::is_trivially_copyable_v<T>);
    constexpr std::size_t kAlone = std::size_t { 1 } << 15; // sorted on one thread
    constexpr std::size_t kBuckets = 256; // each item's bucket fits a byte
    constexpr std::size_t kSamplesPerBucket = 16;
    constexpr std::size_t kPart = std::size_t { 1 } << 15; // items one task deals
    const std::size_t n = items.size();
    if (n <= kAlone) {
        std::sort(items.begin(), items.end(), less);
        return;
    }
    std::vector<T> sample;
    constexpr std::size_t kSamples = kBuckets * kSamplesPerBucket;
    sample.reserve(kSamples);
    for (std::size_t k = 0; k < kSamples; ++k) {
        sample.push_back(items[k * (n / kSamples)]);
    }
    std::sort(sample.begin(), sample.end(), less);
    std::vector<T> splitters;
    for (std::size_t b = 1; b < kBuckets; ++b) {
        splitters.push_back(sample[b * kSamplesPerBucket]);
    }
    // Searched without branches, which the items' order would make unforeseeable: kBuckets - 1
    // splitters, a power of two less one.
    const auto bucketOf = [&](const T& item) {
        std::size_t at = 0;
        for (std::size_t step = kBuckets / 2; step > 0; step /= 2) {
            at += less(splitters[at + step - 1], item) ? step : 0;
        }
        return at;
    };
    const std::size_t parts = (n + kPart - 1) / kPart;
    std::vector<std::size_t> at(parts * kBuckets, 0);
    std::vector<unsigned char> bucket(n);
    tbb::parallel_for(std::size_t(0), parts, [&](std::size_t p) {
        for (std::size_t i = p * kPart; i < std::min(n, (p + 1) * kPart); ++i) {
            bucket[i] = static_cast<unsigned char>(bucketOf(items[i]));
            ++at[p * kBuckets + bucket[i]];
        }
    });
    std::vector<std::size_t> start;
    countsToPlaces(at, parts, kBuckets, start);
    // Left unset here: the dealing threads fill it, each page where it is used first.
    const std::unique_ptr<T[]> dealt = std::make_unique_for_overwrite<T[]>(n);
    tbb::parallel_for(std::size_t(0), parts, [&](std::size_t p) {
        for (std::size_t i = p * kPart; i < std::min(n, (p + 1) * kPart); ++i) {
            dealt[at[p * kBuckets + bucket[i]]++] = items[i];
        }
    });
    tbb::parallel_for(std::size_t(0), kBuckets, [&](std::size_t b) {
        T* const first = dealt.get() + start[b];
        T* const last = dealt.get() + start[b + 1];
        std::sort(first, last, less);
        std::copy(first, last, items.begin() + std::ptrdiff_t(start[b]));
    });
}
