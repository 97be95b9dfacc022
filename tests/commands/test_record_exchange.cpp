// Command files are the same bytes whatever the architecture: this build writes and reads the
// exchanged list, and, given the tool of a build for another architecture (ZOZ_EXCHANGE_PEER),
// reads that build's file and has it read this build's file, byte for byte both ways.

#include "tests/commands/RecordExchange.h"
#include "tests/support/TempDirTest.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

using RecordExchange = TempDirTest;

TEST_F(RecordExchange, ThisBuildWritesTheImageAndReadsItBack)
{
    const std::string path = dir.file("here.pmo");
    writeExchangedRecords(path);
    EXPECT_EQ("", checkExchangedRecords(path));
}

#if defined(ZOZ_EXCHANGE_PEER)
int runPeer(const std::string& action, const std::string& path)
{
    const std::string command = "'" ZOZ_EXCHANGE_PEER "' " + action + " '" + path + "'";
    return std::system(command.c_str());
}

TEST_F(RecordExchange, TheOtherBuildsFileReadsBackByteForByte)
{
    const std::string path = dir.file("there.pmo");
    ASSERT_EQ(0, runPeer("write", path));
    EXPECT_EQ("", checkExchangedRecords(path));
}

TEST_F(RecordExchange, TheOtherBuildReadsThisBuildsFileByteForByte)
{
    const std::string path = dir.file("here.pmo");
    writeExchangedRecords(path);
    EXPECT_EQ(0, runPeer("check", path));
}
#endif

} // namespace
