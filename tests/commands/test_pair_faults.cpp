// Two files replaced as one (an OBJ and its material file) under a fault of every system call the
// pair makes, and under SIGKILL at every one of them: both files old or both new, or a message
// that says exactly what is true, and never an OBJ that is new beside an old material file
// without the old OBJ kept for the next save to find.

#include "commands/EInOutError.h"
#include "files/EarlierContentNotices.h"
#include "commands/FileErrors.h"
#include "files/FileReplacement.h"
#include "files/PairReplacementError.h"
#include "tests/support/FailingSystemCalls.h"
#include "tests/support/FileTestSupport.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using Rule = FailingSystemCalls::Rule;

Bytes filled(std::size_t size, char first)
{
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<std::uint8_t>(first + static_cast<char>(i % 23));
    return bytes;
}

struct Outcome
{
    bool ok = false;
    std::string path; // the file the failure concerns
    std::string message;
};

ContentSource sourceOf(const Bytes& bytes)
{
    return [&bytes](const ContentSink& write) {
        const std::size_t half = bytes.size() / 2;
        write(bytes.data(), half);
        write(bytes.data() + half, bytes.size() - half);
    };
}

Outcome savePair(const std::string& obj, const Bytes& objBytes, const std::string& mtl,
                 const Bytes& mtlBytes)
{
    try {
        replaceFilePair(obj, sourceOf(objBytes), mtl, sourceOf(mtlBytes));
    } catch (const PairReplacementError& e) {
        return { false, e.path(), e.what() };
    }
    return { true, {}, {} };
}

// The name that follows marker in message, up to the next "; ", or nothing.
std::optional<std::string> namedAfter(const std::string& message, const std::string& marker)
{
    const std::size_t at = message.find(marker);
    if (at == std::string::npos)
        return std::nullopt;
    const std::size_t from = at + marker.size();
    return message.substr(from, message.find("; ", from) - from);
}

struct PairScenario
{
    const char* name;
    bool objExists;
    bool objLinked; // a second name: rewritten in place
    bool mtlExists;
    bool mtlLinked;
};

constexpr PairScenario kPairs[] = {
    { "both replaced", true, false, true, false },
    { "OBJ in place", true, true, true, false },
    { "material file in place", true, false, true, true },
    { "both in place", true, true, true, true },
    { "new material file", true, false, false, false },
    { "both new", false, false, false, false },
};

class PairFaults : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.valid());
        folder = dir.file("work");
        state = dir.file("state");
        const char* before = std::getenv("XDG_STATE_HOME");
        if (before)
            earlierState = before;
        ::setenv("XDG_STATE_HOME", state.c_str(), 1);
        obj = folder + "/x.obj";
        mtl = folder + "/x.mtl";
    }
    void TearDown() override
    {
        if (earlierState)
            ::setenv("XDG_STATE_HOME", earlierState->c_str(), 1);
        else
            ::unsetenv("XDG_STATE_HOME");
    }

    void prepare(const PairScenario& s)
    {
        std::filesystem::remove_all(folder);
        std::filesystem::remove_all(state);
        ASSERT_EQ(0, ::mkdir(folder.c_str(), 0755));
        ASSERT_EQ(0, ::mkdir(state.c_str(), 0700));
        if (s.objExists) {
            ASSERT_TRUE(writeBytes(obj, oldObj));
        }
        if (s.objLinked) {
            ASSERT_EQ(0, ::link(obj.c_str(), (folder + "/other.obj").c_str()));
        }
        if (s.mtlExists) {
            ASSERT_TRUE(writeBytes(mtl, oldMtl));
        }
        if (s.mtlLinked) {
            ASSERT_EQ(0, ::link(mtl.c_str(), (folder + "/other.mtl").c_str()));
        }
    }

    std::set<std::string> leftovers() const
    {
        std::set<std::string> names;
        for (const std::string& name : folderEntries(folder)) {
            if (name != "x.obj" && name != "x.mtl" && name != "other.obj" && name != "other.mtl")
                names.insert(folder + "/" + name);
        }
        for (const std::string& name : folderEntries(state + "/zozazurozi"))
            names.insert(state + "/zozazurozi/" + name);
        return names;
    }

    // A file's state: its old content (or none where it was new), its new content, or
    // something else.
    enum class State { old, fresh, other };
    State stateOf(const std::string& path, const Bytes& old, const Bytes& now, bool existed) const
    {
        const std::optional<Bytes> bytes = readBytes(path);
        if (existed ? bytes == old : !bytes)
            return State::old;
        return bytes == now ? State::fresh : State::other;
    }
    State objState(const PairScenario& s) const
    {
        return stateOf(obj, oldObj, newObj, s.objExists);
    }
    State mtlState(const PairScenario& s) const
    {
        return stateOf(mtl, oldMtl, newMtl, s.mtlExists);
    }

    // Backups hold old content, named new files complete new content: nothing partial stays.
    void expectOnlyHarmlessLeftovers() const
    {
        for (const std::string& left : leftovers()) {
            SCOPED_TRACE(left);
            const std::optional<Bytes> bytes = readBytes(left);
            ASSERT_TRUE(bytes);
            EXPECT_TRUE(*bytes == oldObj || *bytes == oldMtl || *bytes == newObj
                        || *bytes == newMtl)
                << "a partial file was left";
        }
    }

    // What a finished pair save says is what the files hold.
    void expectTruthful(const Outcome& outcome, const PairScenario& s, bool leftoversMayStay) const
    {
        if (s.objLinked) {
            EXPECT_TRUE(readBytes(folder + "/other.obj") == readBytes(obj));
        }
        if (s.mtlLinked) {
            EXPECT_TRUE(readBytes(folder + "/other.mtl") == readBytes(mtl));
        }
        if (leftoversMayStay)
            expectOnlyHarmlessLeftovers();
        if (outcome.ok) {
            EXPECT_EQ(State::fresh, objState(s));
            EXPECT_EQ(State::fresh, mtlState(s));
            if (!leftoversMayStay) {
                EXPECT_EQ(std::set<std::string> {}, leftovers());
            }
            return;
        }
        const std::string& m = outcome.message;
        EXPECT_TRUE(outcome.path == obj || outcome.path == mtl) << outcome.path;
        // What the message says of the OBJ when the material file failed after it.
        bool objAccounted = false;
        if (m.find("; x.obj hat schon den neuen Inhalt") != std::string::npos) {
            EXPECT_EQ(mtl, outcome.path);
            EXPECT_EQ(State::fresh, objState(s));
            objAccounted = true;
        } else if (const auto kept = namedAfter(m, "; der frühere Inhalt von x.obj steht in ")) {
            EXPECT_EQ(mtl, outcome.path);
            EXPECT_TRUE(readBytes(*kept) == oldObj) << "the named file is not the old OBJ";
            objAccounted = true;
        }
        // The failing file's own old content kept in a backup.
        const auto backup = namedAfter(m, "; der frühere Inhalt steht in ");
        const bool objFailed = outcome.path == obj;
        if (backup) {
            EXPECT_TRUE(readBytes(*backup) == (objFailed ? oldObj : oldMtl)) << m;
        }
        if (!backup || !objFailed) {
            EXPECT_TRUE(objAccounted || objState(s) == State::old) << "OBJ not old: " << m;
        }
        if (!backup || objFailed) {
            EXPECT_EQ(State::old, mtlState(s)) << "material file not old: " << m;
        }
        if (!leftoversMayStay && !backup && !objAccounted) {
            EXPECT_EQ(std::set<std::string> {}, leftovers());
        }
    }

    // Whether a backup beside the file or in the state folder holds old.
    bool keptBesideOrInState(const std::string& path, const Bytes& old) const
    {
        std::string encoded;
        for (const char c : path)
            encoded += c == '/' ? std::string("%2F") : std::string(1, c);
        return readBytes(folder + "/." + baseName(path) + ".zozazurozi-sicherung") == old
            || readBytes(state + "/zozazurozi/" + encoded + ".zozazurozi-sicherung") == old;
    }

    std::vector<std::string> callsOf(const PairScenario& s)
    {
        prepare(s);
        FailingSystemCalls recorder;
        {
            const SystemCallsScope scope(recorder);
            EXPECT_TRUE(savePair(obj, newObj, mtl, newMtl).ok);
        }
        EXPECT_EQ(State::fresh, objState(s));
        EXPECT_EQ(State::fresh, mtlState(s));
        EXPECT_EQ(std::set<std::string> {}, leftovers());
        return recorder.calls();
    }

    TempDir dir;
    std::string folder;
    std::string state;
    std::string obj;
    std::string mtl;
    std::optional<std::string> earlierState;
    // Sizes across the 1 MiB blocks in which backups are copied.
    const Bytes oldObj = filled(1500000, 'a');
    const Bytes newObj = filled(1200000, 'A');
    const Bytes oldMtl = filled(300, '0');
    const Bytes newMtl = filled(500, '!');
};

TEST_F(PairFaults, EveryFailingCallLeavesBothOldOrBothNewOrSaysWhatIsTrue)
{
    for (const PairScenario& s : kPairs) {
        SCOPED_TRACE(s.name);
        const std::vector<std::string> calls = callsOf(s);
        ASSERT_FALSE(calls.empty());
        for (const bool persistent : { false, true }) {
            for (std::size_t n = 1; n <= calls.size(); ++n) {
                SCOPED_TRACE(calls[n - 1] + " #" + std::to_string(n)
                             + (persistent ? " and every call after it" : " alone") + " fails");
                prepare(s);
                FailingSystemCalls failing(
                    { Rule { nullptr, static_cast<int>(n), ENOSPC, persistent } });
                Outcome outcome;
                {
                    const SystemCallsScope scope(failing);
                    outcome = savePair(obj, newObj, mtl, newMtl);
                }
                expectTruthful(outcome, s, persistent || calls[n - 1] == "unlink");
                if (HasFailure())
                    return;
            }
        }
    }
}

// The reported case: the material file fails only when it is put in place, after the OBJ was.
// The old OBJ, kept under its backup name until both files are in place, that the finished pair
// could not remove: no later save or opening takes it for the trace of an interrupted save.
TEST_F(PairFaults, AnOldObjThatAFinishedPairCouldNotRemoveIsNoInterruption)
{
    const PairScenario s = kPairs[0];
    prepare(s);
    static_cast<void>(takeEarlierContentNotices());
    // The first removal is that of the old OBJ's backup name, once both are in place.
    FailingSystemCalls failing({ FailingSystemCalls::Rule { "unlink", 1, EIO, false } });
    Outcome outcome;
    {
        const SystemCallsScope scope(failing);
        outcome = savePair(obj, newObj, mtl, newMtl);
    }
    ASSERT_EQ(1, failing.failures());
    ASSERT_TRUE(outcome.ok) << outcome.message;
    EXPECT_EQ(1u, leftovers().size()) << "the old OBJ that could not be removed";
    EXPECT_TRUE(savePair(obj, oldObj, mtl, oldMtl).ok);
    EXPECT_TRUE(takeEarlierContentNotices().empty()) << "an interruption that never was";
    EXPECT_EQ(std::set<std::string> {}, leftovers());
    EXPECT_TRUE(readBytes(obj) == oldObj);
}

TEST_F(PairFaults, AMaterialFileThatCannotBePutInPlaceGivesTheObjItsOldContentBack)
{
    const PairScenario s = kPairs[0];
    prepare(s);
    struct stat before = {};
    ASSERT_EQ(0, ::stat(obj.c_str(), &before));
    // The OBJ's rename is the first, the material file's the second.
    FailingSystemCalls failing({ Rule { "rename", 2, ENOSPC, false } });
    Outcome outcome;
    {
        const SystemCallsScope scope(failing);
        outcome = savePair(obj, newObj, mtl, newMtl);
    }
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(mtl, outcome.path);
    EXPECT_EQ("Zu wenig Speicherplatz", outcome.message) << "nothing else to say";
    EXPECT_TRUE(readBytes(obj) == oldObj);
    EXPECT_TRUE(readBytes(mtl) == oldMtl);
    struct stat after = {};
    ASSERT_EQ(0, ::stat(obj.c_str(), &after));
    EXPECT_EQ(before.st_ino, after.st_ino) << "the old OBJ itself is back";
    EXPECT_EQ(std::set<std::string> {}, leftovers());
}

// Where the folder refuses a second link to the old OBJ (a file of another user under
// fs.protected_hardlinks), its content is copied aside for undo instead; and an OBJ that cannot
// be renamed over (a bind mount) is rewritten in place, the copy going once it is not needed.
TEST_F(PairFaults, AnOldObjThatCannotBeLinkedIsCopiedAside)
{
    struct Case
    {
        const char* name;
        std::vector<Rule> rules;
        bool ok;
    };
    // The OBJ's temporary and the material file's are linked first; the third link keeps the
    // old OBJ.
    const Case cases[] = {
        { "the material file then fails",
          { Rule { "linkat", 3, EPERM, false }, Rule { "rename", 2, ENOSPC, false } },
          false },
        { "the OBJ is then written in place",
          { Rule { "linkat", 3, EPERM, false }, Rule { "rename", 1, EBUSY, false } },
          true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PairScenario s = kPairs[0];
        prepare(s);
        struct stat before = {};
        ASSERT_EQ(0, ::stat(obj.c_str(), &before));
        FailingSystemCalls failing(c.rules);
        Outcome outcome;
        {
            const SystemCallsScope scope(failing);
            outcome = savePair(obj, newObj, mtl, newMtl);
        }
        EXPECT_EQ(2, failing.failures());
        EXPECT_EQ(c.ok, outcome.ok) << outcome.message;
        EXPECT_EQ(c.ok ? State::fresh : State::old, objState(s));
        EXPECT_EQ(c.ok ? State::fresh : State::old, mtlState(s));
        if (c.ok) {
            struct stat after = {};
            ASSERT_EQ(0, ::stat(obj.c_str(), &after));
            EXPECT_EQ(before.st_ino, after.st_ino) << "not written in place";
        }
        EXPECT_EQ(std::set<std::string> {}, leftovers());
    }
}

// SIGKILL at every call: each file is old or new (or, written in place, has a backup of its
// old content); a new OBJ beside an old material file always leaves the old OBJ beside it.
TEST_F(PairFaults, AKillAtAnyCallLeavesNoNewObjBesideAnOldMaterialFileUnkept)
{
    for (const PairScenario& s : kPairs) {
        SCOPED_TRACE(s.name);
        const std::size_t count = callsOf(s).size();
        for (std::size_t n = 1; n <= count; ++n) {
            SCOPED_TRACE("killed at call " + std::to_string(n) + " of " + std::to_string(count));
            prepare(s);
            const int status = runInChild([&] {
                FailingSystemCalls killing({ Rule { nullptr, static_cast<int>(n), 0, false } });
                const SystemCallsScope scope(killing);
                return savePair(obj, newObj, mtl, newMtl).ok ? 0 : 1;
            });
            EXPECT_EQ(1000 + SIGKILL, status);
            expectOnlyHarmlessLeftovers();
            const bool objKept = keptBesideOrInState(obj, oldObj);
            const State o = objState(s);
            const State m = mtlState(s);
            if (o == State::other) {
                EXPECT_TRUE(objKept) << "a mixed OBJ without its old content kept";
            }
            if (m == State::other) {
                EXPECT_TRUE(keptBesideOrInState(mtl, oldMtl)) << "a mixed material file";
            }
            EXPECT_FALSE(o == State::old && m != State::old) << "the material file went first";
            if (o != State::old && m == State::old) {
                EXPECT_TRUE(objKept || !s.objExists) << "a new OBJ beside the old material file";
            }
            if (HasFailure())
                return;
        }
    }
}

} // namespace
