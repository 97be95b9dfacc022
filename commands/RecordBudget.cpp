#include "commands/RecordBudget.h"

#include "commands/Befehl.h"
#include "commands/MemoryBudget.h"

namespace {

// What one record costs in memory beyond its own bytes: a share of its block and of the
// block's pointer, generously rounded.
constexpr std::uint64_t kRecordMemory = sizeof(tbefehl) + 1;

} // namespace

std::uint64_t recordsMemoryHolds()
{
    return availableMemory() / kRecordMemory;
}
