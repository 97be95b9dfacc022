// The steps of a save that no failure shows: every content is synced before it takes its place
// or its backup is let go (seen in the order of the calls), and the checks that guard a save
// against a file put in under its name or a second save at the same moment (seen by doing just
// that between two calls).

#include "commands/EInOutError.h"
#include "files/FileReplacement.h"
#include "tests/support/FailingSystemCalls.h"
#include "tests/support/FileTestSupport.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using Rule = FailingSystemCalls::Rule;
using Calls = std::vector<std::string>;

Bytes content(std::size_t records, std::uint8_t code)
{
    Bytes bytes;
    for (std::size_t i = 0; i < records; ++i) {
        const Bytes one = recordImage(code, static_cast<double>(i), 0x00FF00u, 1);
        bytes.insert(bytes.end(), one.begin(), one.end());
    }
    return bytes;
}

// Empty on success, otherwise the message.
std::string save(const std::string& path, const Bytes& bytes)
{
    try {
        replaceFileContent(path, bytes.size(), [&bytes](const ContentSink& write) {
            write(bytes.data(), bytes.size());
        });
    } catch (const EInOutError& e) {
        return std::string("failed: ") + e.what();
    }
    return {};
}

// The position of the first call named name at or after from, or calls.size().
std::size_t firstOf(const Calls& calls, const std::string& name, std::size_t from = 0)
{
    for (std::size_t i = from; i < calls.size(); ++i) {
        if (calls[i] == name)
            return i;
    }
    return calls.size();
}

// The position of the last call named name before end, or calls.size().
std::size_t lastOf(const Calls& calls, const std::string& name, std::size_t end)
{
    for (std::size_t i = std::min(end, calls.size()); i-- > 0;) {
        if (calls[i] == name)
            return i;
    }
    return calls.size();
}

std::string listed(const Calls& calls)
{
    std::string text;
    for (const std::string& call : calls)
        text += call + " ";
    return text;
}

class SaveSteps : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.valid());
        const char* before = std::getenv("XDG_STATE_HOME");
        if (before)
            earlierState = before;
        ::setenv("XDG_STATE_HOME", state.path().c_str(), 1);
        path = dir.file("x.pmo");
        other = dir.file("y.pmo");
    }
    void TearDown() override
    {
        if (earlierState)
            ::setenv("XDG_STATE_HOME", earlierState->c_str(), 1);
        else
            ::unsetenv("XDG_STATE_HOME");
    }

    // The calls of one save of newBytes over a file of oldBytes (none: a new file), with a
    // second name where it must be rewritten in place.
    Calls callsOf(bool exists, bool inPlace, bool unnamedFiles)
    {
        static_cast<void>(::unlink(path.c_str()));
        static_cast<void>(::unlink(other.c_str()));
        if (exists) {
            EXPECT_TRUE(writeBytes(path, oldBytes));
        }
        if (inPlace) {
            EXPECT_EQ(0, ::link(path.c_str(), other.c_str()));
        }
        std::vector<Rule> rules;
        if (!unnamedFiles)
            rules.push_back(Rule { "open_tmpfile", 1, EOPNOTSUPP, true });
        FailingSystemCalls recorder(rules);
        {
            const SystemCallsScope scope(recorder);
            EXPECT_EQ("", save(path, newBytes));
        }
        EXPECT_EQ(newBytes, readBytes(path));
        return recorder.calls();
    }

    TempDir dir;
    TempDir state;
    std::string path;
    std::string other;
    std::optional<std::string> earlierState;
    const Bytes oldBytes = content(50000, 1); // more than one block of a backup's copy
    const Bytes newBytes = content(3000, 2);
};

TEST_F(SaveSteps, ANewFileIsSyncedBeforeItTakesTheName)
{
    for (const bool exists : { false, true }) {
        for (const bool unnamedFiles : { true, false }) {
            SCOPED_TRACE(std::string(exists ? "over an old file" : "a new file")
                         + (unnamedFiles ? "" : ", no unnamed files"));
            const Calls calls = callsOf(exists, false, unnamedFiles);
            SCOPED_TRACE(listed(calls));
            const std::size_t named = firstOf(calls, "rename");
            ASSERT_LT(named, calls.size());
            const std::size_t written = lastOf(calls, "write", named);
            ASSERT_LT(written, calls.size());
            // Named (linked) only once synced, where it starts without a name.
            const std::size_t linked = unnamedFiles ? firstOf(calls, "linkat", written) : named;
            EXPECT_LT(firstOf(calls, "fsync", written), linked);
        }
    }
}

TEST_F(SaveSteps, InPlaceTheBackupIsSyncedBeforeTheFileAndTheFileBeforeTheBackupGoes)
{
    for (const bool unnamedFiles : { true, false }) {
        SCOPED_TRACE(unnamedFiles ? "unnamed files" : "no unnamed files");
        const Calls calls = callsOf(true, true, unnamedFiles);
        SCOPED_TRACE(listed(calls));
        // The backup's copy: read from the file, written into the backup, synced, named.
        const std::size_t firstWrite = firstOf(calls, "write");
        ASSERT_LT(firstWrite, calls.size());
        const std::size_t copied = lastOf(calls, "pwrite", firstWrite);
        ASSERT_LT(copied, calls.size());
        const std::size_t named = firstOf(calls, unnamedFiles ? "linkat" : "rename", copied);
        ASSERT_LT(named, firstWrite);
        EXPECT_LT(firstOf(calls, "fsync", copied), named) << "the backup is not synced";
        // The rewrite: written, cut to its length, synced; only then is the backup removed.
        const std::size_t removed = firstOf(calls, "unlink", firstWrite);
        ASSERT_LT(removed, calls.size());
        const std::size_t cut = lastOf(calls, "ftruncate", removed);
        ASSERT_LT(cut, calls.size());
        EXPECT_LT(lastOf(calls, "write", removed), cut);
        EXPECT_LT(firstOf(calls, "fsync", cut), removed) << "the rewrite is not synced";
    }
}

// Another file given the name between the save's look at it and its opening (here: a hard link
// of a file the save must not touch, renamed over the name): the save notices and stops.
TEST_F(SaveSteps, AFileRenamedOverTheNameAfterTheCheckIsNotWritten)
{
    const std::string victim = dir.file("victim");
    const Bytes precious = content(2, 9);
    for (const bool inPlace : { false, true }) {
        SCOPED_TRACE(inPlace ? "rewritten in place" : "replaced");
        // The swap of the case before left the victim's file under both names.
        static_cast<void>(::unlink(path.c_str()));
        static_cast<void>(::unlink(other.c_str()));
        ASSERT_TRUE(writeBytes(path, oldBytes));
        if (inPlace) {
            ASSERT_EQ(0, ::link(path.c_str(), other.c_str()));
        }
        ASSERT_TRUE(writeBytes(victim, precious));
        FailingSystemCalls swapping;
        bool swapped = false;
        swapping.onCall = [&](const std::string& call, std::size_t) {
            if (call == "open" && !swapped) {
                swapped = true;
                const std::string planted = dir.file("planted");
                static_cast<void>(::link(victim.c_str(), planted.c_str()));
                static_cast<void>(::rename(planted.c_str(), path.c_str()));
            }
        };
        std::string result;
        {
            const SystemCallsScope scope(swapping);
            result = save(path, newBytes);
        }
        ASSERT_TRUE(swapped);
        EXPECT_NE("", result) << "saved into the file put in under the name";
        EXPECT_EQ(precious, readBytes(victim));
    }
}

// A second save of the same file while the first one's new file has its passing name, just
// before it is renamed: the second leaves it alone, and both succeed.
TEST_F(SaveSteps, ASecondSaveLeavesTheFirstOnesNamedTemporaryAlone)
{
    for (const bool unnamedFiles : { true, false }) {
        SCOPED_TRACE(unnamedFiles ? "unnamed files" : "no unnamed files");
        ASSERT_TRUE(writeBytes(path, oldBytes));
        const Bytes meanwhile = content(5, 7);
        std::vector<Rule> rules;
        if (!unnamedFiles)
            rules.push_back(Rule { "open_tmpfile", 1, EOPNOTSUPP, true });
        FailingSystemCalls calls(rules);
        bool nested = false;
        std::string second = "did not run";
        calls.onCall = [&](const std::string& call, std::size_t) {
            if (call == "rename" && !nested) {
                nested = true;
                second = save(path, meanwhile);
            }
        };
        std::string first;
        {
            const SystemCallsScope scope(calls);
            first = save(path, newBytes);
        }
        EXPECT_EQ("", second);
        EXPECT_EQ("", first);
        EXPECT_EQ(newBytes, readBytes(path));
        EXPECT_EQ(std::set<std::string> { "x.pmo" }, folderEntries(dir.path()));
    }
}

// A file that another program shortens while its backup is copied: a backup shorter than the
// file would not hold its old content, so the save stops before it writes anything.
TEST_F(SaveSteps, ABackupShorterThanTheFileStopsTheSave)
{
    ASSERT_TRUE(writeBytes(path, oldBytes));
    ASSERT_EQ(0, ::link(path.c_str(), other.c_str()));
    const Bytes shortened(oldBytes.begin(), oldBytes.begin() + 24 * 100);
    FailingSystemCalls shortening;
    bool done = false;
    shortening.onCall = [&](const std::string& call, std::size_t) {
        if (call == "pread" && !done) {
            done = true;
            static_cast<void>(::truncate(path.c_str(), static_cast<off_t>(shortened.size())));
        }
    };
    std::string result;
    {
        const SystemCallsScope scope(shortening);
        result = save(path, newBytes);
    }
    ASSERT_TRUE(done);
    EXPECT_NE("", result) << "rewritten with a backup of part of the file";
    EXPECT_EQ(shortened, readBytes(path));
    EXPECT_EQ((std::set<std::string> { "x.pmo", "y.pmo" }), folderEntries(dir.path()));
}

} // namespace
