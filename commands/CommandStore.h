#pragma once

#include "commands/Befehl.h"
#include "platform/MappedRegion.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <memory>
#include <vector>

// The records of a command list, oldest first, in fixed blocks of contiguous records. Growing
// never moves or copies the records already stored, so a million commands cost their 24 bytes
// each and no more, and record i is found in constant time.
//
// The first blocks come from the heap, so a short list costs little. Beyond them, blocks are
// cut from large regions asked of the system with transparent huge pages where it offers them:
// filling a long list (opening a big file) then touches a few large pages instead of thousands
// of small ones.
class CommandStore
{
public:
    static constexpr std::size_t kBlockBits = 12;
    static constexpr std::size_t kBlockSize = std::size_t { 1 } << kBlockBits;
    static constexpr std::size_t kHeapBlocks = 16;
    static constexpr std::size_t kRegionBytes = std::size_t { 2 } << 20; // one huge page
    static constexpr std::size_t kBlocksPerRegion = kRegionBytes / (kBlockSize * sizeof(tbefehl));

    CommandStore() = default;
    CommandStore(const CommandStore& other);
    CommandStore& operator=(const CommandStore& other);
    CommandStore(CommandStore&&) noexcept = default;
    CommandStore& operator=(CommandStore&&) noexcept = default;
    ~CommandStore() = default;

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

    const tbefehl& operator[](std::size_t i) const
    {
        return blocks_[i >> kBlockBits][i & (kBlockSize - 1)];
    }
    const tbefehl& back() const { return (*this)[size_ - 1]; }

    // Leaves the store as it was if memory for a new block cannot be had.
    void push_back(const tbefehl& b)
    {
        if (size_ == blocks_.size() * kBlockSize) {
            addBlock();
        }
        blocks_[size_ >> kBlockBits][size_ & (kBlockSize - 1)] = b;
        ++size_;
    }

    // Appends n records that fill(records, count) writes straight into the store, one
    // contiguous run at a time; fill must set every record it is given. If memory for a new
    // block cannot be had, the runs filled before stay appended.
    template<class Fill> void appendRuns(std::size_t n, Fill&& fill)
    {
        while (n > 0) {
            if (size_ == blocks_.size() * kBlockSize) {
                addBlock();
            }
            const std::size_t inBlock = size_ & (kBlockSize - 1);
            const std::size_t run = std::min(n, kBlockSize - inBlock);
            fill(blocks_[size_ >> kBlockBits] + inBlock, run);
            size_ += run;
            n -= run;
        }
    }

    void pop_back();
    // Keeps the first n records (all when there are no more).
    void truncate(std::size_t n);
    void clear();

    // Calls f(records, count) for each run of contiguous records, oldest first.
    template<class F> void forEachBlock(F&& f) const
    {
        std::size_t left = size_;
        for (std::size_t k = 0; left > 0; ++k) {
            const std::size_t n = left < kBlockSize ? left : kBlockSize;
            f(blocks_[k], n);
            left -= n;
        }
    }

    // The same for the records first <= i < last.
    template<class F> void forEachBlockIn(std::size_t first, std::size_t last, F&& f) const
    {
        while (first < last) {
            const std::size_t inBlock = first & (kBlockSize - 1);
            const std::size_t n = std::min(last - first, kBlockSize - inBlock);
            f(blocks_[first >> kBlockBits] + inBlock, n);
            first += n;
        }
    }

private:
    using Block = std::array<tbefehl, kBlockSize>;

    void addBlock();
    // Frees the blocks from block `keep` on.
    void dropBlocksFrom(std::size_t keep);

    std::vector<tbefehl*> blocks_; // block k's records; owned by heapBlocks_ or regions_
    std::vector<std::unique_ptr<Block>> heapBlocks_;
    std::vector<MappedRegion> regions_;
    std::size_t size_ = 0;
};
