#pragma once

#include "platform/MappedRegion.h"

#include <cstddef>
#include <memory>
#include <new>

// An allocator for large arrays: from kThreshold bytes on, memory comes straight from the system
// in whole huge pages where it offers them, so that filling the array touches a few large pages
// instead of thousands of small ones (each first touch of a page costs a fault). Smaller arrays
// come from the heap.
template<class T> class HugePageAllocator
{
public:
    using value_type = T;
    static constexpr std::size_t kThreshold = std::size_t { 1 } << 19;

    HugePageAllocator() = default;
    template<class U> HugePageAllocator(const HugePageAllocator<U>&) noexcept { }

    T* allocate(std::size_t n)
    {
        if (n > static_cast<std::size_t>(-1) / sizeof(T)) {
            throw std::bad_array_new_length();
        }
        const std::size_t bytes = n * sizeof(T);
        if (bytes < kThreshold) {
            return std::allocator<T>().allocate(n);
        }
        return static_cast<T*>(MappedRegion::allocateHuge(bytes));
    }

    void deallocate(T* p, std::size_t n) noexcept
    {
        const std::size_t bytes = n * sizeof(T);
        if (bytes < kThreshold) {
            std::allocator<T>().deallocate(p, n);
            return;
        }
        MappedRegion::freeHuge(p, bytes);
    }

    template<class U> bool operator==(const HugePageAllocator<U>&) const noexcept { return true; }
};
