#pragma once

#include <cstddef>

// Memory asked of the system directly, aligned to its own size so that the system can back it
// with one transparent huge page; given back when the region goes.
class MappedRegion
{
public:
    // Throws std::bad_alloc when the system has no room.
    explicit MappedRegion(std::size_t bytes);
    MappedRegion(const MappedRegion&) = delete;
    MappedRegion& operator=(const MappedRegion&) = delete;
    MappedRegion(MappedRegion&& other) noexcept;
    MappedRegion& operator=(MappedRegion&& other) noexcept;
    ~MappedRegion();

    void* data() const { return data_; }

    // The same for memory that its owner frees itself: `bytes` rounded up to whole huge pages,
    // aligned to one; freeHuge takes the pointer and the same byte count.
    static void* allocateHuge(std::size_t bytes);
    static void freeHuge(void* p, std::size_t bytes) noexcept;

private:
    void release();

    void* data_ = nullptr;
    std::size_t bytes_ = 0;
};
