#include "platform/MappedRegion.h"

#include <sys/mman.h>

#include <cstdint>
#include <limits>
#include <new>
#include <utility>

namespace {

constexpr std::size_t kHugePage = std::size_t { 2 } << 20;

std::size_t wholeHugePages(std::size_t bytes)
{
    return (bytes + kHugePage - 1) / kHugePage * kHugePage;
}

// Maps `bytes` (a multiple of the alignment) aligned to `alignment`, advised for huge pages.
void* mapAligned(std::size_t bytes, std::size_t alignment)
{
    // More than needed, then the unaligned ends are given back: mmap aligns to small pages only.
    if (bytes > std::numeric_limits<std::size_t>::max() - alignment)
        throw std::bad_alloc();
    const std::size_t reserved = bytes + alignment;
    void* const raw
        = ::mmap(nullptr, reserved, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) {
        throw std::bad_alloc();
    }
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = (start + alignment - 1) / alignment * alignment;
    const std::size_t head = aligned - start;
    if (head > 0) {
        ::munmap(raw, head);
    }
    if (reserved - head - bytes > 0) {
        ::munmap(reinterpret_cast<void*>(aligned + bytes), reserved - head - bytes);
    }
    void* const data = reinterpret_cast<void*>(aligned);
#ifdef MADV_HUGEPAGE
    // Only advice: where the system offers no huge pages the memory works with small ones.
    static_cast<void>(::madvise(data, bytes, MADV_HUGEPAGE));
#endif
    return data;
}

} // namespace

MappedRegion::MappedRegion(std::size_t bytes)
    : data_(mapAligned(bytes, bytes))
    , bytes_(bytes)
{
}

void* MappedRegion::allocateHuge(std::size_t bytes)
{
    // Where size_t has 32 bits, a size near its end would round up past it.
    if (bytes > std::numeric_limits<std::size_t>::max() - (kHugePage - 1))
        throw std::bad_alloc();
    return mapAligned(wholeHugePages(bytes), kHugePage);
}

void MappedRegion::freeHuge(void* p, std::size_t bytes) noexcept
{
    ::munmap(p, wholeHugePages(bytes));
}

MappedRegion::MappedRegion(MappedRegion&& other) noexcept
    : data_(std::exchange(other.data_, nullptr))
    , bytes_(std::exchange(other.bytes_, 0))
{
}

MappedRegion& MappedRegion::operator=(MappedRegion&& other) noexcept
{
    if (this != &other) {
        release();
        data_ = std::exchange(other.data_, nullptr);
        bytes_ = std::exchange(other.bytes_, 0);
    }
    return *this;
}

MappedRegion::~MappedRegion()
{
    release();
}

void MappedRegion::release()
{
    if (data_ != nullptr) {
        ::munmap(data_, bytes_);
        data_ = nullptr;
        bytes_ = 0;
    }
}
