#include "commands/RecordBudget.h"

#include "commands/Befehl.h"
#include "commands/MemoryBudget.h"
#include "commands/RecordImage.h"

#include <algorithm>

namespace {

// What one record costs in memory beyond its own bytes: a share of its block and of the
// block's pointer, generously rounded.
constexpr std::uint64_t kRecordMemory = sizeof(tbefehl) + 1;

constexpr std::uint64_t kMostRecords = kCommandListBudget / kRecordSize;

} // namespace

std::uint64_t recordsMemoryHolds()
{
    return availableMemory() / kRecordMemory;
}

std::uint64_t recordsListCanTake(std::uint64_t held)
{
    return std::min(kMostRecords > held ? kMostRecords - held : 0, recordsMemoryHolds());
}
