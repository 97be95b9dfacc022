#include "commands/CommandStore.h"

#include <algorithm>
#include <utility>

CommandStore::CommandStore(const CommandStore& other)
{
    blocks_.reserve(other.blocks_.size());
    other.forEachBlock([this](const tbefehl* records, std::size_t n) {
        auto block = std::make_unique_for_overwrite<Block>();
        std::copy(records, records + n, block->begin());
        blocks_.push_back(std::move(block));
        size_ += n;
    });
}

CommandStore& CommandStore::operator=(const CommandStore& other)
{
    if (this != &other) {
        CommandStore copy(other);
        *this = std::move(copy);
    }
    return *this;
}

void CommandStore::addBlock()
{
    // Room for the pointer first, so a failed block allocation changes nothing.
    if (blocks_.size() == blocks_.capacity()) {
        blocks_.reserve(2 * blocks_.size() + 1);
    }
    blocks_.push_back(std::make_unique_for_overwrite<Block>());
}

void CommandStore::pop_back()
{
    if (size_ == 0) {
        return;
    }
    --size_;
    // Keep one spare block so that undo and redo at a block border do not allocate each time.
    const std::size_t needed = (size_ + kBlockSize - 1) / kBlockSize;
    while (blocks_.size() > needed + 1) {
        blocks_.pop_back();
    }
}

void CommandStore::clear()
{
    std::vector<std::unique_ptr<Block>>().swap(blocks_);
    size_ = 0;
}
