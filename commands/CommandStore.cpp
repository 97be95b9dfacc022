/*
 * Allocates, frees and copies the blocks behind a list of records. blocks_ holds one pointer per
 * block for lookup, while heapBlocks_ and regions_ own the memory, so the three must grow and
 * shrink together. Appending gets its blocks from addBlock; shortening lowers size_ first and then
 * has dropBlocksFrom release the surplus.
 */
#include "commands/CommandStore.h"
#include "platform/StdGaps.h"

#include <algorithm>
#include <utility>

CommandStore::CommandStore(const CommandStore& other)
{
    other.forEachBlock([this](const tbefehl* records, std::size_t n) {
        addBlock();
        std::copy(records, records + n, blocks_.back());
        size_ += n;
    });
}

CommandStore& CommandStore::operator=(const CommandStore& other)
{
    if (this != &other) {
        // The copy is built first, so a failed allocation leaves this store's records untouched.
        CommandStore copy(other);
        *this = std::move(copy);
    }
    return *this;
}

void CommandStore::addBlock()
{
    // Room for every pointer first, so a failed allocation changes nothing.
    if (blocks_.size() == blocks_.capacity()) {
        blocks_.reserve(2 * blocks_.size() + 1);
    }
    const std::size_t k = blocks_.size();
    if (k < kHeapBlocks) {
        if (heapBlocks_.size() == heapBlocks_.capacity()) {
            heapBlocks_.reserve(kHeapBlocks);
        }
        heapBlocks_.push_back(zoz::make_unique_for_overwrite<Block>());
        blocks_.push_back(heapBlocks_.back()->data());
        return;
    }
    // With 24-byte records 21 blocks fit a region: block 16 opens the first region, block 37 the
    // second.
    const std::size_t inRegion = (k - kHeapBlocks) % kBlocksPerRegion;
    if (inRegion == 0) {
        if (regions_.size() == regions_.capacity()) {
            regions_.reserve(2 * regions_.size() + 1);
        }
        regions_.emplace_back(kRegionBytes);
    }
    auto* const region = static_cast<Block*>(regions_.back().data());
    blocks_.push_back(region[inRegion].data());
}

void CommandStore::dropBlocksFrom(std::size_t keep)
{
    if (keep >= blocks_.size()) {
        return;
    }
    blocks_.resize(keep);
    heapBlocks_.resize(std::min(keep, kHeapBlocks));
    const std::size_t regionBlocks = keep > kHeapBlocks ? keep - kHeapBlocks : 0;
    // Rounds up, since a partly used region must stay: keeping 38 blocks leaves 22 beyond the
    // heap's 16, hence (22 + 20) / 21 = 2 regions.
    const std::size_t regions = (regionBlocks + kBlocksPerRegion - 1) / kBlocksPerRegion;
    regions_.erase(regions_.begin() + static_cast<std::ptrdiff_t>(regions), regions_.end());
}

void CommandStore::pop_back()
{
    if (size_ == 0) {
        return;
    }
    --size_;
    // Keep one spare block so that undo and redo at a block border do not allocate each time.
    const std::size_t needed = (size_ + kBlockSize - 1) / kBlockSize;
    dropBlocksFrom(needed + 1);
}

void CommandStore::truncate(std::size_t n)
{
    if (n >= size_) {
        return;
    }
    size_ = n;
    const std::size_t needed = (size_ + kBlockSize - 1) / kBlockSize;
    dropBlocksFrom(needed + 1);
}

void CommandStore::clear()
{
    // Swapping with empty temporaries gives back the vectors' own capacity too, which their
    // clear() would keep.
    std::vector<tbefehl*>().swap(blocks_);
    std::vector<std::unique_ptr<Block>>().swap(heapBlocks_);
    std::vector<MappedRegion>().swap(regions_);
    size_ = 0;
}
