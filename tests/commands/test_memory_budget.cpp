/*
 * Checks how much memory the control groups leave to a process. Each case writes a small group
 * tree and a membership file into a temporary folder, then hands both paths to
 * memoryRoomInControlGroups, so the machine's own limits play no part. The expected room is limit
 * minus usage, taken where it is smallest among the group and its parents.
 */
#include "commands/MemoryBudget.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace {

// Stands for no limit; being the largest value, it gives way to any real limit when the smaller is
// taken.
constexpr std::uint64_t kNone = std::numeric_limits<std::uint64_t>::max();

// A control group tree as the kernel shows it, written file by file.
void writeTree(const std::string& root,
               const std::vector<std::pair<std::string, std::string>>& files)
{
    for (const auto& [name, text] : files) {
        const std::filesystem::path path = root + name;
        std::filesystem::create_directories(path.parent_path());
        // The stream is a temporary that closes at the end of the statement, so the text is on
        // file before it is read.
        std::ofstream(path) << text << '\n';
    }
}

TEST(MemoryBudget, ControlGroupLimitsBoundTheMemory)
{
    struct Case
    {
        const char* name;
        std::string procCgroup;
        std::vector<std::pair<std::string, std::string>> files;
        std::uint64_t room;
    };
    // In the first case the group leaves 600000 and its parent 100000, so the parent decides. With
    // 150 used of 100 the room must be 0, where an unsigned subtraction would wrap to a huge
    // number.
    const std::vector<Case> cases = {
        { "v2, the parent's limit is the tighter one",
          "0::/user/app\n",
          { { "/user/app/memory.max", "1000000" },
            { "/user/app/memory.current", "400000" },
            { "/user/memory.max", "800000" },
            { "/user/memory.current", "700000" } },
          100000 },
        { "v2 without a limit",
          "0::/user/app\n",
          { { "/user/app/memory.max", "max" }, { "/user/app/memory.current", "5" } },
          kNone },
        { "v2, more used than allowed",
          "0::/job\n",
          { { "/job/memory.max", "100" }, { "/job/memory.current", "150" } },
          0 },
        { "v1 memory controller",
          "5:devices:/\n4:memory:/job\n0::/\n",
          { { "/memory/job/memory.limit_in_bytes", "5000" },
            { "/memory/job/memory.usage_in_bytes", "1000" } },
          4000 },
        { "v1 without a limit",
          "4:cpu,memory:/job\n",
          { { "/memory/job/memory.limit_in_bytes", "9223372036854771712" },
            { "/memory/job/memory.usage_in_bytes", "1000" } },
          kNone },
        { "a container that sees its own group as the root",
          "4:memory:/outside/path\n",
          { { "/memory/memory.limit_in_bytes", "3000" },
            { "/memory/memory.usage_in_bytes", "1000" } },
          2000 },
        { "no control groups", "", {}, kNone },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TempDir dir;
        ASSERT_TRUE(dir.valid());
        const std::string root = dir.file("sys");
        writeTree(root, c.files);
        std::ofstream(dir.file("cgroup")) << c.procCgroup;
        EXPECT_EQ(c.room, memoryRoomInControlGroups(dir.file("cgroup"), root));
    }
}

} // namespace
