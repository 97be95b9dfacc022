// Saves under faults of every system call they make, and under SIGKILL at every one of them:
// a save reports success only with the new content synced in place, a failure leaves the old
// content or names the backup that holds it, and a crash leaves the old or the new content or a
// backup that the next opening reports.

#include "commands/EInOutError.h"
#include "files/EarlierContentNotices.h"
#include "files/FileDescriptor.h"
#include "files/FileReplacement.h"
#include "commands/Pumoliste_U.h"
#include "files/SaveBackup.h"
#include "tests/support/FailingSystemCalls.h"
#include "tests/support/FileTestSupport.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <initializer_list>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

using Rule = FailingSystemCalls::Rule;

constexpr uid_t kNobodyUser = 65534;

constexpr const char* kKeptMarker = "; der frühere Inhalt steht in ";

// Distinct contents whose every record differs, so that a mixture of both is never either.
Bytes content(std::size_t records, std::uint8_t code)
{
    Bytes bytes;
    bytes.reserve(records * 24);
    for (std::size_t i = 0; i < records; ++i) {
        const Bytes one = recordImage(code, static_cast<double>(i), 0x00FF00u, 1);
        bytes.insert(bytes.end(), one.begin(), one.end());
    }
    return bytes;
}

struct Outcome
{
    bool ok = false;
    int code = 0;
    std::string message;
};

Outcome save(const std::string& path, const Bytes& bytes)
{
    try {
        replaceFileContent(path, bytes.size(), [&bytes](const ContentSink& write) {
            // In two pieces, as the writers hand over their content.
            const std::size_t half = bytes.size() / 2;
            write(bytes.data(), half);
            write(bytes.data() + half, bytes.size() - half);
        });
    } catch (const EInOutError& e) {
        return { false, e.ErrorCode, e.what() };
    }
    return { true, 0, {} };
}

// The backup a message names, or nothing.
std::optional<std::string> namedBackup(const std::string& message)
{
    const std::size_t at = message.find(kKeptMarker);
    if (at == std::string::npos)
        return std::nullopt;
    return message.substr(at + std::string(kKeptMarker).size());
}

struct Scenario
{
    const char* name;
    std::size_t oldRecords;
    std::size_t newRecords;
    bool hardLinked; // a second name: the file must be rewritten in place
};

// Sizes across the 1 MiB blocks in which backups are copied.
constexpr Scenario kScenarios[] = {
    { "replaced, growing", 20000, 90000, false },
    { "in place, growing", 20000, 90000, true },
    { "in place, shrinking", 90000, 20000, true },
    { "in place, from empty", 0, 3, true },
};

class SaveFaults : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.valid());
        static_cast<void>(takeEarlierContentNotices());
        folder = dir.file("work");
        state = dir.file("state");
        ASSERT_EQ(0, ::mkdir(folder.c_str(), 0755));
        ASSERT_EQ(0, ::mkdir(state.c_str(), 0700));
        const char* before = std::getenv("XDG_STATE_HOME");
        if (before)
            earlierState = before;
        ::setenv("XDG_STATE_HOME", state.c_str(), 1);
        path = folder + "/x.pmo";
        other = folder + "/y.pmo";
    }
    void TearDown() override
    {
        if (earlierState)
            ::setenv("XDG_STATE_HOME", earlierState->c_str(), 1);
        else
            ::unsetenv("XDG_STATE_HOME");
    }

    void prepare(const Scenario& s)
    {
        std::filesystem::remove_all(folder);
        std::filesystem::remove_all(state);
        ASSERT_EQ(0, ::mkdir(folder.c_str(), 0755));
        ASSERT_EQ(0, ::mkdir(state.c_str(), 0700));
        oldBytes = content(s.oldRecords, 1);
        newBytes = content(s.newRecords, 2);
        ASSERT_TRUE(writeBytes(path, oldBytes));
        if (s.hardLinked) {
            ASSERT_EQ(0, ::link(path.c_str(), other.c_str()));
        }
    }

    // Every entry that a save may leave in the folder and the state folder besides the file.
    std::set<std::string> leftovers() const
    {
        std::set<std::string> names;
        for (const std::string& name : folderEntries(folder)) {
            if (name != "x.pmo" && name != "y.pmo")
                names.insert(folder + "/" + name);
        }
        for (const std::string& name : folderEntries(state + "/zozazurozi"))
            names.insert(state + "/zozazurozi/" + name);
        return names;
    }

    // What a failed or interrupted save may leave: a backup with the old content, or a named
    // new file that is complete (it gets its name only when synced).
    void expectOnlyHarmlessLeftovers(const std::optional<std::string>& backup) const
    {
        for (const std::string& left : leftovers()) {
            SCOPED_TRACE(left);
            const std::optional<Bytes> bytes = readBytes(left);
            ASSERT_TRUE(bytes);
            if (left.ends_with(".zozazurozi-sicherung")) {
                EXPECT_TRUE(*bytes == oldBytes);
            } else
                EXPECT_TRUE(*bytes == newBytes) << "a partial new file was left";
            if (!backup || left != *backup) {
                EXPECT_TRUE(left.ends_with(".zozazurozi-sicherung") || *bytes == newBytes);
            }
        }
    }

    // A finished save, failed or not, tells the truth about the file.
    // backupMayStay: removing a backup or a complete new file failed itself.
    void expectTruthful(const Outcome& outcome, const Scenario& s, bool backupMayStay) const
    {
        const std::optional<Bytes> now = readBytes(path);
        ASSERT_TRUE(now);
        if (s.hardLinked) {
            EXPECT_TRUE(readBytes(other) == now) << "the other name lost the file";
        }
        if (outcome.ok) {
            EXPECT_TRUE(*now == newBytes) << "success reported, but the new content is not there";
            if (backupMayStay)
                expectOnlyHarmlessLeftovers(std::nullopt);
            else
                EXPECT_EQ(std::set<std::string> {}, leftovers());
            return;
        }
        if (const std::optional<std::string> backup = namedBackup(outcome.message)) {
            EXPECT_TRUE(readBytes(*backup) == oldBytes)
                << "the named backup is not the old content";
            return;
        }
        EXPECT_TRUE(*now == oldBytes)
            << "failure reported without the old content: " << outcome.message;
        if (backupMayStay)
            expectOnlyHarmlessLeftovers(std::nullopt);
        else
            EXPECT_EQ(std::set<std::string> {}, leftovers());
    }

    // The calls one undisturbed save of the scenario makes.
    std::vector<std::string> callsOf(const Scenario& s)
    {
        prepare(s);
        FailingSystemCalls recorder;
        {
            const SystemCallsScope scope(recorder);
            EXPECT_TRUE(save(path, newBytes).ok);
        }
        EXPECT_TRUE(readBytes(path) == newBytes);
        EXPECT_EQ(std::set<std::string> {}, leftovers());
        return recorder.calls();
    }

    TempDir dir;
    std::string folder;
    std::string state;
    std::string path;
    std::string other;
    std::optional<std::string> earlierState;
    Bytes oldBytes;
    Bytes newBytes;
};

TEST_F(SaveFaults, EveryFailingCallLeavesATruthfulSave)
{
    for (const Scenario& s : kScenarios) {
        SCOPED_TRACE(s.name);
        const std::vector<std::string> calls = callsOf(s);
        ASSERT_FALSE(calls.empty());
        for (const bool persistent : { false, true }) {
            for (const int err : { EIO, ENOSPC }) {
                for (std::size_t n = 1; n <= calls.size(); ++n) {
                    SCOPED_TRACE(calls[n - 1] + " #" + std::to_string(n)
                                 + (persistent ? " and every call after it" : " alone")
                                 + " fails with " + std::to_string(err));
                    prepare(s);
                    FailingSystemCalls failing(
                        { Rule { nullptr, static_cast<int>(n), err, persistent } });
                    Outcome outcome;
                    {
                        const SystemCallsScope scope(failing);
                        outcome = save(path, newBytes);
                    }
                    // Where every call fails from some point on, the removal of what was left fails
                    // too.
                    const bool unlinkFailed = persistent || calls[n - 1] == "unlink";
                    expectTruthful(outcome, s, unlinkFailed);
                    if (HasFatalFailure() || HasFailure())
                        return;
                }
            }
        }
    }
}

// The backups' own faults: the full disk that lets the backup be written but not the file, and
// then not even the old bytes back.
TEST_F(SaveFaults, AFileThatCannotBePutBackNamesItsKeptBackup)
{
    const Scenario s = kScenarios[1];
    prepare(s);
    // The backup is one block; the first half of the new content fits, nothing after it.
    FailingSystemCalls full(
        { Rule { "write", 2, ENOSPC, true }, Rule { "pwrite", 2, ENOSPC, true } });
    Outcome outcome;
    {
        const SystemCallsScope scope(full);
        outcome = save(path, newBytes);
    }
    ASSERT_FALSE(outcome.ok);
    EXPECT_EQ(101, outcome.code);
    const std::optional<std::string> backup = namedBackup(outcome.message);
    ASSERT_TRUE(backup) << outcome.message;
    EXPECT_EQ(0u, outcome.message.find("Zu wenig Speicherplatz"));
    EXPECT_EQ(folder + "/.x.pmo.zozazurozi-sicherung", *backup);
    EXPECT_TRUE(readBytes(*backup) == oldBytes);

    // Where the backup cannot be set aside, opening the file stops and names it: the next save
    // could not make a backup of its own.
    tpumoliste liste;
    liste.dateiname = path;
    FailingSystemCalls refusing({ Rule { "linkat", 1, EROFS, true } });
    {
        const SystemCallsScope scope(refusing);
        try {
            liste.oeffnen();
            ADD_FAILURE() << "opened without a word of the kept backup";
        } catch (const EInOutError& e) {
            EXPECT_EQ(kEarlierContentKept, e.ErrorCode);
            EXPECT_NE(std::string::npos, std::string(e.what()).find(*backup)) << e.what();
        }
    }
    EXPECT_TRUE(readBytes(*backup) == oldBytes);
    EXPECT_TRUE(takeEarlierContentNotices().empty());

    // Otherwise the next save goes on and tells once where the earlier content is: under a
    // dated name that no save uses, so that no later save can overwrite it.
    EXPECT_TRUE(save(path, newBytes).ok);
    EXPECT_TRUE(readBytes(path) == newBytes);
    const std::vector<EarlierContent> told = takeEarlierContentNotices();
    ASSERT_EQ(1u, told.size());
    EXPECT_EQ(path, told[0].file);
    EXPECT_TRUE(told[0].backup.starts_with(*backup + "-20")) << told[0].backup;
    EXPECT_TRUE(readBytes(told[0].backup) == oldBytes);
    EXPECT_EQ("Eine Speicherung von " + path + " wurde unterbrochen; der frühere Inhalt steht in "
                  + told[0].backup,
              told[0].message());
    // Nothing more is said, and the kept content stays through further saves in place.
    EXPECT_TRUE(save(path, oldBytes).ok);
    ASSERT_NO_THROW(liste.oeffnen());
    EXPECT_EQ(s.oldRecords, liste.count());
    EXPECT_TRUE(takeEarlierContentNotices().empty());
    EXPECT_TRUE(readBytes(told[0].backup) == oldBytes);
    EXPECT_FALSE(readBytes(*backup));
}

TEST_F(SaveFaults, AFolderThatTakesNoBackupSendsItToTheStateFolder)
{
    const Scenario s = kScenarios[1];
    prepare(s);
    // The folder refuses the backup's name; the file cannot be cut to its length, nor back.
    FailingSystemCalls refusing(
        { Rule { "linkat", 1, EACCES, false }, Rule { "ftruncate", 1, EIO, true } });
    Outcome outcome;
    {
        const SystemCallsScope scope(refusing);
        outcome = save(path, newBytes);
    }
    ASSERT_FALSE(outcome.ok);
    const std::optional<std::string> backup = namedBackup(outcome.message);
    ASSERT_TRUE(backup) << outcome.message;
    EXPECT_EQ(0u, backup->find(state + "/zozazurozi/")) << *backup;
    EXPECT_TRUE(readBytes(*backup) == oldBytes);
    struct stat st = {};
    ASSERT_EQ(0, ::stat((state + "/zozazurozi").c_str(), &st));
    EXPECT_EQ(0700u, st.st_mode & 07777);
}

TEST_F(SaveFaults, ABackupThatHoldsTheFileItselfIsRemovedWithoutAWord)
{
    const Scenario s = kScenarios[1];
    prepare(s);
    const std::string backup = folder + "/.x.pmo.zozazurozi-sicherung";
    ASSERT_TRUE(writeBytes(backup, oldBytes));
    tpumoliste liste;
    liste.dateiname = path;
    EXPECT_NO_THROW(liste.oeffnen());
    EXPECT_EQ(s.oldRecords, liste.count());
    EXPECT_FALSE(readBytes(backup));
}

// A save that finished but could not remove its backup leaves no trace of an interruption: the
// next save and opening say nothing and take the backup away.
TEST_F(SaveFaults, ABackupThatAFinishedSaveCouldNotRemoveIsNoInterruption)
{
    for (const Scenario& s : { kScenarios[1], kScenarios[2] }) {
        SCOPED_TRACE(s.name);
        prepare(s);
        // The first removal is the backup's, once the new content is synced.
        FailingSystemCalls failing({ Rule { "unlink", 1, EIO, false } });
        Outcome outcome;
        {
            const SystemCallsScope scope(failing);
            outcome = save(path, newBytes);
        }
        ASSERT_EQ(1, failing.failures());
        ASSERT_TRUE(outcome.ok) << outcome.message;
        EXPECT_TRUE(readBytes(path) == newBytes);
        EXPECT_EQ(1u, leftovers().size()) << "the backup that could not be removed";

        tpumoliste liste;
        liste.dateiname = path;
        ASSERT_NO_THROW(liste.oeffnen());
        EXPECT_EQ(s.newRecords, liste.count());
        EXPECT_TRUE(takeEarlierContentNotices().empty()) << "an interruption that never was";
        EXPECT_EQ(std::set<std::string> {}, leftovers());
        EXPECT_TRUE(save(path, oldBytes).ok);
        EXPECT_TRUE(takeEarlierContentNotices().empty());
        EXPECT_EQ(std::set<std::string> {}, leftovers());
    }
}

// A file that can only be rewritten in place, when neither its folder nor the state folder takes
// a backup: the message says so, not what went wrong with the state folder's name.
TEST_F(SaveFaults, AnInPlaceSaveWithNoPlaceForABackupSaysSo)
{
    const Scenario s = kScenarios[1];
    prepare(s);
    // A file where the state folder should be; the file's own folder refuses the backup's name.
    const std::string blocked = dir.file("blocked");
    ASSERT_TRUE(writeBytes(blocked, Bytes { 'x' }));
    ::setenv("XDG_STATE_HOME", blocked.c_str(), 1);
    FailingSystemCalls refusing({ Rule { "linkat", 1, EACCES, true } });
    Outcome outcome;
    {
        const SystemCallsScope scope(refusing);
        outcome = save(path, newBytes);
    }
    ASSERT_FALSE(outcome.ok);
    EXPECT_EQ(kNoPlaceForBackup, outcome.code);
    EXPECT_EQ("Kein Platz für eine Sicherung des bisherigen Inhalts, weder neben x.pmo noch in "
                  + blocked + "/zozazurozi",
              outcome.message);
    EXPECT_TRUE(readBytes(path) == oldBytes);
    EXPECT_TRUE(readBytes(other) == oldBytes);
    EXPECT_EQ(std::set<std::string> {}, leftovers());
}

// Refusals of replacing that writing in place does not share.
TEST_F(SaveFaults, ReplacingRefusedForItsOwnReasonsFallsBackToWritingInPlace)
{
    const struct
    {
        const char* name;
        Rule rule;
    } cases[] = {
        { "a bind-mounted file cannot be renamed over", { "rename", 1, EBUSY, true } },
        { "a file system without permission bits", { "fchmod", 1, ENOSYS, true } },
        { "a file system without extended attributes", { "fsetxattr", 1, EOPNOTSUPP, true } },
    };
    const Scenario s = kScenarios[0];
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        prepare(s);
        ASSERT_EQ(0, ::setxattr(path.c_str(), "user.note", "n", 1, 0)) << "no user xattrs here";
        struct stat before = {};
        ASSERT_EQ(0, ::stat(path.c_str(), &before));
        FailingSystemCalls refusing({ c.rule });
        Outcome outcome;
        {
            const SystemCallsScope scope(refusing);
            outcome = save(path, newBytes);
        }
        EXPECT_TRUE(outcome.ok) << outcome.message;
        EXPECT_GT(refusing.failures(), 0);
        EXPECT_TRUE(readBytes(path) == newBytes);
        struct stat after = {};
        ASSERT_EQ(0, ::stat(path.c_str(), &after));
        EXPECT_EQ(before.st_ino, after.st_ino) << "not written in place";
        EXPECT_EQ(std::set<std::string> {}, leftovers());
    }
}

// SIGKILL at every system call of a save, in a child: what is left is the old content, the new
// content, or a backup of the old one that the next opening names.
TEST_F(SaveFaults, AKillAtAnyCallLosesNothing)
{
    for (const Scenario& s : kScenarios) {
        SCOPED_TRACE(s.name);
        const std::size_t count = callsOf(s).size();
        for (std::size_t n = 1; n <= count + 1; ++n) {
            SCOPED_TRACE("killed at call " + std::to_string(n) + " of " + std::to_string(count));
            prepare(s);
            const int status = runInChild([&] {
                FailingSystemCalls killing({ Rule { nullptr, static_cast<int>(n), 0, false } });
                const SystemCallsScope scope(killing);
                return save(path, newBytes).ok ? 0 : 1;
            });
            EXPECT_EQ(n <= count ? 1000 + SIGKILL : 0, status);
            const std::optional<Bytes> now = readBytes(path);
            ASSERT_TRUE(now);
            std::optional<std::string> backup;
            for (const std::string& left : leftovers()) {
                if (left.ends_with(".zozazurozi-sicherung"))
                    backup = left;
            }
            expectOnlyHarmlessLeftovers(backup);
            if (*now != oldBytes && *now != newBytes) {
                ASSERT_TRUE(backup) << "a mixed file and no backup of the old content";
            }
            tpumoliste liste;
            liste.dateiname = path;
            try {
                liste.oeffnen();
            } catch (const EInOutError& e) {
                // A mixed file may not read as a drawing; the kept backup stops nothing.
                EXPECT_NE(kEarlierContentKept, e.ErrorCode) << e.what();
            }
            const std::vector<EarlierContent> told = takeEarlierContentNotices();
            if (backup && *now != oldBytes) {
                // The opening goes on and says once where the earlier content is kept now.
                ASSERT_EQ(1u, told.size());
                EXPECT_TRUE(readBytes(told[0].backup) == oldBytes);
                EXPECT_FALSE(readBytes(*backup));
            } else {
                EXPECT_TRUE(told.empty());
                for (const std::string& left : leftovers()) {
                    EXPECT_FALSE(left.ends_with(".zozazurozi-sicherung"))
                        << "a backup equal to the file stays";
                }
            }
            if (HasFailure())
                return;
        }
    }
}

// File systems without unnamed files: the new file (and a backup's copy) has its passing name
// from the start, so a kill leaves it partial; the next save of that file removes it.
TEST_F(SaveFaults, WithoutUnnamedFilesNoPartialTemporarySurvivesTheNextSave)
{
    const Rule noUnnamedFiles { "open_tmpfile", 1, EOPNOTSUPP, true };
    for (const Scenario& s : { kScenarios[0], kScenarios[1] }) {
        SCOPED_TRACE(s.name);
        prepare(s);
        FailingSystemCalls recorder({ noUnnamedFiles });
        {
            const SystemCallsScope scope(recorder);
            ASSERT_TRUE(save(path, newBytes).ok);
        }
        const std::size_t count = recorder.calls().size();
        bool partialLeft = false;
        for (std::size_t n = 1; n <= count; ++n) {
            SCOPED_TRACE("killed at call " + std::to_string(n) + " of " + std::to_string(count));
            prepare(s);
            const int status = runInChild([&] {
                // The kill first: it counts every call, the failing ones too.
                FailingSystemCalls killing(
                    { Rule { nullptr, static_cast<int>(n), 0, false }, noUnnamedFiles });
                const SystemCallsScope scope(killing);
                return save(path, newBytes).ok ? 0 : 1;
            });
            EXPECT_EQ(1000 + SIGKILL, status);
            for (const std::string& left : leftovers()) {
                const std::optional<Bytes> bytes = readBytes(left);
                if (!left.ends_with(".zozazurozi-sicherung") && bytes != newBytes
                    && bytes != oldBytes) {
                    partialLeft = true;
                }
            }
            FailingSystemCalls next({ noUnnamedFiles });
            {
                const SystemCallsScope scope(next);
                static_cast<void>(save(path, newBytes));
            }
            // Only a backup of the old content may stay, set aside under a dated name.
            for (const std::string& left : leftovers()) {
                EXPECT_TRUE(left.find(".zozazurozi-sicherung-20") != std::string::npos
                            && readBytes(left) == oldBytes)
                    << left << " survived the next save";
            }
            if (HasFailure())
                return;
        }
        EXPECT_TRUE(partialLeft) << "no kill left a partial temporary to remove";
    }
}

// A save holds its temporary locked while it writes: another save of the same file at that
// moment (here run from inside the first one's write) leaves it alone, and both succeed.
TEST_F(SaveFaults, ASaveRunningMeanwhileLeavesTheFirstOnesTemporaryAlone)
{
    prepare(kScenarios[0]);
    const Bytes meanwhile = content(5, 7);
    FailingSystemCalls withoutUnnamedFiles({ Rule { "open_tmpfile", 1, EOPNOTSUPP, true } });
    bool nested = false;
    Outcome second;
    withoutUnnamedFiles.onCall = [&](const std::string& call, std::size_t) {
        if (call == "write" && !nested) {
            nested = true;
            second = save(path, meanwhile);
        }
    };
    Outcome first;
    {
        const SystemCallsScope scope(withoutUnnamedFiles);
        first = save(path, newBytes);
    }
    ASSERT_TRUE(nested);
    EXPECT_TRUE(second.ok) << second.message;
    EXPECT_TRUE(first.ok) << first.message;
    EXPECT_TRUE(readBytes(path) == newBytes);
    EXPECT_EQ(std::set<std::string> {}, leftovers());
}

// Only what a killed save left goes: not a temporary that a living save holds locked, nor one
// of another user.
TEST_F(SaveFaults, ATemporaryOfALivingSaveOrOfAnotherUserIsLeftAlone)
{
    prepare(kScenarios[0]);
    const std::string living = folder + "/.x.pmo.zozazurozi-neu-0badcafe";
    const std::string killed = folder + "/.x.pmo.zozazurozi-neu-deadbeef";
    const std::string foreign = folder + "/.x.pmo.zozazurozi-neu-f0f0f0f0";
    for (const std::string& name : { living, killed, foreign }) {
        ASSERT_TRUE(writeBytes(name, content(3, 9)));
    }
    const bool asRoot = ::geteuid() == 0;
    if (asRoot) {
        ASSERT_EQ(0, ::chown(foreign.c_str(), kNobodyUser, kNobodyUser));
    }
    const FileDescriptor held = FileDescriptor::open(living.c_str(), O_RDONLY);
    ASSERT_TRUE(held.valid());
    ASSERT_EQ(0, ::flock(held.get(), LOCK_EX));
    ASSERT_TRUE(save(path, newBytes).ok);
    EXPECT_TRUE(readBytes(path) == newBytes);
    EXPECT_TRUE(readBytes(living) == content(3, 9));
    EXPECT_FALSE(readBytes(killed));
    EXPECT_EQ(asRoot, readBytes(foreign).has_value());
}

} // namespace

namespace {

constexpr uid_t kNobody = 65534;

// Links, permissions and attributes of a saved file.
class SaveOwnership : public SaveFaults
{
};

// A name given to a link between the checks and the opening is not written through.
TEST_F(SaveOwnership, ANameSwappedForALinkAfterTheChecksIsNotWrittenThrough)
{
    const Scenario s = kScenarios[1]; // hard-linked: rewritten in place
    prepare(s);
    const std::string victim = dir.file("victim");
    const Bytes precious = { 'k', 'e', 'e', 'p' };
    ASSERT_TRUE(writeBytes(victim, precious));
    FailingSystemCalls swapping;
    int opens = 0;
    swapping.onCall = [&](const std::string& call, std::size_t) {
        // The second opening is the one that writes in place.
        if (call == "open" && ++opens == 2) {
            const std::string planted = folder + "/planted";
            static_cast<void>(::symlink(victim.c_str(), planted.c_str()));
            static_cast<void>(::rename(planted.c_str(), path.c_str()));
        }
    };
    Outcome outcome;
    {
        const SystemCallsScope scope(swapping);
        outcome = save(path, newBytes);
    }
    EXPECT_EQ(2, opens);
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(precious, readBytes(victim));
    EXPECT_TRUE(readBytes(other) == oldBytes);
}

// fs.protected_symlinks: in a sticky folder that everyone may write into, a link is followed
// only when it is the user's own or the folder owner's.
TEST_F(SaveOwnership, ALinkPlantedByAnotherUserInAStickyFolderIsNotFollowed)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to plant a link as another user";
    ASSERT_EQ(0, ::chmod(dir.path().c_str(), 0755)); // nobody passes through to the folder
    const std::string sticky = dir.file("stk");
    ASSERT_EQ(0, ::mkdir(sticky.c_str(), 0755));
    ASSERT_EQ(0, ::chmod(sticky.c_str(), 01777));
    const std::string victim = dir.file("root-only");
    const Bytes precious = { 'r', 'o', 'o', 't' };
    ASSERT_TRUE(writeBytes(victim, precious));
    ASSERT_EQ(0, ::chmod(victim.c_str(), 0600));
    const std::string planted = sticky + "/zeichnung.png";
    ASSERT_EQ(0, runInChild([&] {
                  if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
                      return 1;
                  return ::symlink(victim.c_str(), planted.c_str()) == 0 ? 0 : 2;
              }));
    const Outcome outcome = save(planted, content(2, 3));
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(5, outcome.code) << outcome.message;
    EXPECT_EQ(precious, readBytes(victim));

    // root's own link in the same folder is followed as the kernel follows it.
    const std::string own = sticky + "/eigen.pmo";
    ASSERT_EQ(0, ::symlink(victim.c_str(), own.c_str()));
    EXPECT_TRUE(save(own, content(2, 3)).ok);
    EXPECT_EQ(content(2, 3), readBytes(victim));
}

// Raw POSIX ACL as the kernel stores it in system.posix_acl_access.
Bytes rawAcl(std::initializer_list<std::array<std::uint32_t, 3>> entries)
{
    Bytes raw = { 2, 0, 0, 0 };
    for (const auto& [tag, perm, id] : entries) {
        for (const std::uint32_t v : { tag, perm })
            raw.insert(raw.end(),
                       { static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8) });
        for (int i = 0; i < 4; ++i)
            raw.push_back(static_cast<std::uint8_t>(id >> (8 * i)));
    }
    return raw;
}

std::optional<Bytes> attribute(const std::string& path, const char* name)
{
    Bytes value(4096);
    const ssize_t n = ::getxattr(path.c_str(), name, value.data(), value.size());
    if (n < 0)
        return std::nullopt;
    value.resize(static_cast<std::size_t>(n));
    return value;
}

TEST_F(SaveOwnership, AclsAndExtendedAttributesGoWithTheNewFile)
{
    const Scenario s = kScenarios[0]; // one name: replaced by a new file
    prepare(s);
    // user::rw- user:nobody:rw- group::r-- mask::rw- other::r--
    const Bytes acl = rawAcl({ { 0x01, 6, 0xFFFFFFFFu },
                               { 0x02, 6, kNobody },
                               { 0x04, 4, 0xFFFFFFFFu },
                               { 0x10, 6, 0xFFFFFFFFu },
                               { 0x20, 4, 0xFFFFFFFFu } });
    if (::setxattr(path.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) != 0
        || ::setxattr(path.c_str(), "user.note", "Lehrer", 6, 0) != 0)
        GTEST_SKIP() << "no ACLs or user attributes on this file system";
    struct stat before = {};
    ASSERT_EQ(0, ::stat(path.c_str(), &before));
    ASSERT_TRUE(save(path, newBytes).ok);
    struct stat after = {};
    ASSERT_EQ(0, ::stat(path.c_str(), &after));
    EXPECT_NE(before.st_ino, after.st_ino) << "expected a new file";
    EXPECT_EQ(before.st_mode & 07777, after.st_mode & 07777);
    EXPECT_EQ(attribute(path, "system.posix_acl_access"), std::optional<Bytes>(acl));
    EXPECT_EQ(attribute(path, "user.note"),
              std::optional<Bytes>(Bytes { 'L', 'e', 'h', 'r', 'e', 'r' }));
    EXPECT_TRUE(readBytes(path) == newBytes);
}

TEST_F(SaveOwnership, WritingInPlaceDropsSetIdBits)
{
    const Scenario s = kScenarios[1]; // hard-linked: rewritten in place
    prepare(s);
    ASSERT_EQ(0, ::chmod(path.c_str(), 06755));
    ASSERT_TRUE(save(path, newBytes).ok);
    struct stat after = {};
    ASSERT_EQ(0, ::stat(other.c_str(), &after));
    EXPECT_EQ(0755u, after.st_mode & 07777);
    EXPECT_TRUE(readBytes(other) == newBytes);
}

} // namespace
