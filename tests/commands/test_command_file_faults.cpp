// Failures of the file operations, each caused for real: a file-size limit, a descriptor
// limit, permissions, folders that vanish or stand where the file was, a file that shrinks.
// Every failure must carry the right code and message, leave the old file exactly as it was
// and leave no temporary file behind.

#include "files/FileReplacement.h"
#include "commands/Pumoliste_U.h"
#include "tests/support/FileTestSupport.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr tbefehl kOld1 { 1, 10, clRed, true };
constexpr tbefehl kOld2 { 4, 45, clLime, false };
constexpr tbefehl kOld3 { 7, -30, clNavy, true };
constexpr tbefehl kNew { 2, 33, clBlue, true };

// The account that permission cases run as when the tests run as root, who ignores
// permission bits.
constexpr uid_t kNobody = 65534;
constexpr gid_t kNogroup = 65534;

const Bytes& oldContent()
{
    static const Bytes bytes
        = concat({ recordImage(kOld1), recordImage(kOld2), recordImage(kOld3) });
    return bytes;
}

// Saves kNew (or many records) and checks, inside a child, the error and what is left on disk.
// Returns 0 when all holds, otherwise the number of the failed check.
int saveFailsCleanly(tpumoliste& liste, int code, const std::string& message,
                     const std::string& folder, const std::optional<Bytes>& before,
                     const std::set<std::string>& entries)
{
    try {
        liste.speichern();
        return childFailure(10, "speichern did not fail");
    } catch (const EInOutError& e) {
        if (e.ErrorCode != code)
            return childFailure(11, "code " + std::to_string(e.ErrorCode));
        if (e.what() != message)
            return childFailure(12, std::string("message ") + e.what());
    }
    if (readBytes(liste.dateiname) != before)
        return childFailure(13, "the old file changed");
    if (folderEntries(folder) != entries)
        return childFailure(14, "folder holds other files than before");
    return 0;
}

TEST(CommandFileFaults, FileSizeLimitInTheMiddleOfALargeSave)
{
    TempDir dir;
    ASSERT_TRUE(dir.valid());
    const std::string path = dir.file("big.pmo");
    ASSERT_TRUE(writeBytes(path, oldContent()));

    const int status = runInChild([&] {
        tpumoliste liste;
        for (int i = 0; i < 200000; ++i)
            liste.anfuegen({ static_cast<std::uint8_t>(1 + i % 8), double(i), clRed, true });
        liste.dateiname = path;
        std::signal(SIGXFSZ, SIG_IGN);
        // Not a multiple of a record or of a block: the limit cuts a write in two.
        const rlimit limit { 1000003, 1000003 };
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
            return childFailure(1, "setrlimit");
        // A file-size limit, not a full disk: the message says which.
        return saveFailsCleanly(liste, 27,
                                "Die Datei wäre größer, als die Grenze für Dateigrößen erlaubt",
                                dir.path(), oldContent(), { "big.pmo" });
    });
    EXPECT_EQ(0, status);
}

TEST(CommandFileFaults, TooManyOpenFiles)
{
#if defined(__SANITIZE_ADDRESS__)
    // With every descriptor taken, the sanitizer runtime cannot open the pipe it checks memory
    // with and reports the program's own objects as broken; the plain build runs this case.
    GTEST_SKIP() << "needs free descriptors for the sanitizer runtime";
#endif
    TempDir dir;
    ASSERT_TRUE(dir.valid());
    const std::string path = dir.file("x.pmo");
    ASSERT_TRUE(writeBytes(path, oldContent()));

    const int status = runInChild([&] {
        tpumoliste liste;
        liste.anfuegen(kNew);
        liste.dateiname = path;
        // The lowest free descriptor becomes the limit, so the next open fails; the checks
        // afterwards need descriptors again.
        const int probe = ::dup(0);
        if (probe < 0 || ::close(probe) != 0)
            return childFailure(1, "dup");
        rlimit limit {};
        if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
            return childFailure(2, "getrlimit");
        const rlimit normal = limit;
        limit.rlim_cur = static_cast<rlim_t>(probe);
        if (::setrlimit(RLIMIT_NOFILE, &limit) != 0)
            return childFailure(3, "setrlimit");
        const bool vorhanden = liste.vorhanden();
        std::optional<EInOutError> opening;
        try {
            liste.oeffnen();
        } catch (const EInOutError& e) {
            opening = e;
        }
        std::optional<EInOutError> saving;
        try {
            liste.speichern();
        } catch (const EInOutError& e) {
            saving = e;
        }
        if (::setrlimit(RLIMIT_NOFILE, &normal) != 0)
            return childFailure(4, "setrlimit back");

        if (vorhanden)
            return childFailure(5, "vorhanden without a descriptor");
        for (const auto& error : { opening, saving }) {
            if (!error)
                return childFailure(6, "no error");
            if (error->ErrorCode != 4 || std::string(error->what()) != "Zu viele geöffnete Dateien")
                return childFailure(7, error->what());
        }
        if (liste.count() != 1)
            return childFailure(8, "list changed");
        if (readBytes(path) != oldContent())
            return childFailure(9, "the old file changed");
        if (folderEntries(dir.path()) != std::set<std::string> { "x.pmo" })
            return childFailure(10, "folder holds other files than before");
        return 0;
    });
    EXPECT_EQ(0, status);
}

TEST(CommandFileFaults, FolderRemovedBeforeSaving)
{
    TempDir dir;
    ASSERT_TRUE(dir.valid());
    const std::string folder = dir.file("sub");
    ASSERT_EQ(0, ::mkdir(folder.c_str(), 0700));
    tpumoliste liste;
    liste.anfuegen(kNew);
    liste.dateiname = folder + "/x.pmo";
    ASSERT_TRUE(writeBytes(liste.dateiname, oldContent()));
    ASSERT_TRUE(liste.vorhanden());
    std::filesystem::remove_all(folder);

    EXPECT_EQ(0, saveFailsCleanly(liste, 3, "Ungültiger Dateiname", dir.path(), std::nullopt, {}));
    EXPECT_EQ(1u, liste.count());
}

TEST(CommandFileFaults, TargetReplacedByAFolder)
{
    TempDir dir;
    ASSERT_TRUE(dir.valid());
    const std::string path = dir.file("x.pmo");
    ASSERT_EQ(0, ::mkdir(path.c_str(), 0700));
    ASSERT_TRUE(writeBytes(path + "/inside", oldContent()));
    tpumoliste liste;
    liste.anfuegen(kNew);
    liste.dateiname = path;

    EXPECT_EQ(0,
              saveFailsCleanly(liste, 21, "E/A-Fehler 21", dir.path(), std::nullopt, { "x.pmo" }));
    EXPECT_EQ(oldContent(), readBytes(path + "/inside"));
    EXPECT_EQ(std::set<std::string> { "inside" }, folderEntries(path));
}

TEST(CommandFileFaults, FileShrinksBetweenVorhandenAndOeffnen)
{
    TempDir dir;
    ASSERT_TRUE(dir.valid());
    const std::string path = dir.file("x.pmo");
    ASSERT_TRUE(writeBytes(path, oldContent()));
    tpumoliste liste;
    liste.anfuegen(kNew);
    liste.dateiname = path;
    ASSERT_TRUE(liste.vorhanden());
    ASSERT_EQ(0, ::truncate(path.c_str(), 50));

    expectFileError([&] { liste.oeffnen(); }, 100, "Versuch hinter dem Dateiende zu lesen");
    ASSERT_EQ(3u, liste.count());
    EXPECT_EQ(kOld1.wert, liste.record(1).wert);
    EXPECT_EQ(kOld2.wert, liste.record(2).wert);
}

// --- Permissions -------------------------------------------------------------------------

// A folder that kNobody may use, inside a test folder that kNobody may pass through.
class PermissionFolder
{
public:
    explicit PermissionFolder(bool forNobody = true)
    {
        if (!base_.valid() || ::chmod(base_.path().c_str(), 0755) != 0)
            return;
        path_ = base_.file("work");
        if (::mkdir(path_.c_str(), 0777) != 0 || ::chmod(path_.c_str(), 0777) != 0)
            path_.clear();
        if (forNobody)
            giveToNobody(path_);
        // The user's own state folder, where backups go that the folder cannot take.
        state_ = base_.file("state");
        if (::mkdir(state_.c_str(), 0700) != 0)
            path_.clear();
        giveToNobody(state_);
    }

    // Makes the state folder the one the saving child uses.
    void useStateFolder() const { ::setenv("XDG_STATE_HOME", state_.c_str(), 1); }
    std::set<std::string> stateEntries() const { return folderEntries(state_ + "/zozazurozi"); }

    bool valid() const { return !path_.empty(); }
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

    // Only root can give files away; anyone else runs the cases as the owner anyway.
    static void giveToNobody(const std::string& path)
    {
        if (::geteuid() == 0)
            static_cast<void>(::chown(path.c_str(), kNobody, kNogroup));
    }

private:
    TempDir base_;
    std::string path_;
    std::string state_;
};

// In a child: gives up root, so that permission bits apply.
bool dropRoot()
{
    if (::geteuid() != 0)
        return true;
    return ::setgroups(0, nullptr) == 0 && ::setgid(kNogroup) == 0 && ::setuid(kNobody) == 0
        && ::geteuid() == kNobody;
}

struct PermissionCase
{
    const char* name;
    mode_t folderMode;
    int fileMode; // -1: no file there before
};

TEST(CommandFilePermissions, SavingWhereWritingIsForbiddenFails)
{
    const std::vector<PermissionCase> cases = {
        { "read-only file in a writable folder", 0777, 0444 },
        { "new file in a read-only folder", 0555, -1 },
        { "read-only file in a read-only folder", 0555, 0444 },
        // Rewriting in place needs the old bytes to put back; without them it is refused.
        { "write-only file in a read-only folder", 0555, 0222 },
    };
    for (const PermissionCase& c : cases) {
        SCOPED_TRACE(c.name);
        PermissionFolder folder;
        ASSERT_TRUE(folder.valid());
        const std::string path = folder.file("x.pmo");
        std::optional<Bytes> before;
        std::set<std::string> entries;
        if (c.fileMode >= 0) {
            before = oldContent();
            entries = { "x.pmo" };
            ASSERT_TRUE(writeBytes(path, *before));
            PermissionFolder::giveToNobody(path);
            ASSERT_EQ(0, ::chmod(path.c_str(), static_cast<mode_t>(c.fileMode)));
        }
        ASSERT_EQ(0, ::chmod(folder.path().c_str(), c.folderMode));

        const int status = runInChild([&] {
            if (!dropRoot())
                return childFailure(1, "cannot drop root");
            tpumoliste liste;
            liste.anfuegen(kNew);
            liste.dateiname = path;
            // A file the child may not read is compared by the parent below.
            const bool readable = c.fileMode < 0 || (c.fileMode & 0004) != 0;
            return saveFailsCleanly(liste, 5, "Dateizugriff verweigert", folder.path(),
                                    readable ? before : std::nullopt, entries);
        });
        EXPECT_EQ(0, status);
        EXPECT_EQ(before, readBytes(path));
    }
}

TEST(CommandFilePermissions, WritableFileThatCannotBeReplacedIsWrittenInPlace)
{
    struct Case
    {
        const char* name;
        mode_t folderMode;
        bool othersFile; // file and folder stay root's, so the sticky bit forbids replacing it
    };
    const std::vector<Case> cases = {
        { "read-only folder", 0555, false },
        { "sticky folder, another user's file", 01777, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PermissionFolder folder(!c.othersFile);
        ASSERT_TRUE(folder.valid());
        const std::string path = folder.file("x.pmo");
        ASSERT_TRUE(writeBytes(path, oldContent()));
        if (!c.othersFile)
            PermissionFolder::giveToNobody(path);
        ASSERT_EQ(0, ::chmod(path.c_str(), 0606));
        ASSERT_EQ(0, ::chmod(folder.path().c_str(), c.folderMode));

        const int status = runInChild([&] {
            folder.useStateFolder();
            if (!dropRoot())
                return childFailure(1, "cannot drop root");
            tpumoliste liste;
            liste.anfuegen(kNew);
            liste.dateiname = path;
            try {
                liste.speichern();
            } catch (const EInOutError& e) {
                return childFailure(2, e.what());
            }
            return 0;
        });
        EXPECT_EQ(0, status);
        EXPECT_EQ(recordImage(kNew), readBytes(path));
        struct stat st = {};
        ASSERT_EQ(0, ::stat(path.c_str(), &st));
        EXPECT_EQ(0606u, st.st_mode & 07777);
        EXPECT_EQ(std::set<std::string> { "x.pmo" }, folderEntries(folder.path()));
        EXPECT_EQ(std::set<std::string> {}, folder.stateEntries());
    }
}

TEST(CommandFilePermissions, ReadingNeedsOnlyReadPermission)
{
    struct ReadCase
    {
        const char* name;
        mode_t folderMode;
        mode_t fileMode;
        bool vorhanden;
        int code; // 0: oeffnen appends the three records
    };
    const std::vector<ReadCase> cases = {
        { "read-only file", 0777, 0444, true, 0 },
        { "read-only file in a read-only folder", 0555, 0444, true, 0 },
        { "file without read permission", 0777, 0200, false, 5 },
        { "folder without search permission", 0666, 0444, false, 5 },
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        PermissionFolder folder;
        ASSERT_TRUE(folder.valid());
        const std::string path = folder.file("x.pmo");
        ASSERT_TRUE(writeBytes(path, oldContent()));
        PermissionFolder::giveToNobody(path);
        ASSERT_EQ(0, ::chmod(path.c_str(), c.fileMode));
        ASSERT_EQ(0, ::chmod(folder.path().c_str(), c.folderMode));

        const int status = runInChild([&] {
            if (!dropRoot())
                return childFailure(1, "cannot drop root");
            tpumoliste liste;
            liste.dateiname = path;
            if (liste.vorhanden() != c.vorhanden)
                return childFailure(2, "vorhanden");
            try {
                liste.oeffnen();
                if (c.code != 0)
                    return childFailure(3, "oeffnen did not fail");
            } catch (const EInOutError& e) {
                if (e.ErrorCode != c.code || std::string(e.what()) != "Dateizugriff verweigert")
                    return childFailure(4, e.what());
            }
            if (liste.count() != (c.code == 0 ? 3u : 0u))
                return childFailure(5, "records appended: " + std::to_string(liste.count()));
            return 0;
        });
        EXPECT_EQ(0, status);
    }
}

// A list of n records that differ from the old content, longer than it when n > 3.
tpumoliste newList(const std::string& path, int n = 10)
{
    tpumoliste liste;
    for (int i = 0; i < n; ++i)
        liste.anfuegen({ static_cast<std::uint8_t>(1 + i % 8), 100.0 + i, clBlue, true });
    liste.dateiname = path;
    return liste;
}

Bytes imagesOf(const tpumoliste& liste)
{
    Bytes all;
    for (std::size_t i = 0; i < liste.count(); ++i) {
        const Bytes one = recordImage(liste.record(i));
        all.insert(all.end(), one.begin(), one.end());
    }
    return all;
}

struct stat statOf(const std::string& path)
{
    struct stat st = {};
    EXPECT_EQ(0, ::stat(path.c_str(), &st)) << path;
    return st;
}

TEST(CommandFilePermissions, FailedRewriteInPlaceKeepsTheOldContent)
{
    // The folder takes no new file, or does not let the file be replaced; the file itself may
    // be written. A file-size limit below the new length must not cost the old content.
    struct Case
    {
        const char* name;
        mode_t folderMode;
        bool othersFile;
    };
    const std::vector<Case> cases = {
        { "read-only folder", 0555, false },
        { "sticky folder, another user's file", 01777, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PermissionFolder folder(!c.othersFile);
        ASSERT_TRUE(folder.valid());
        const std::string path = folder.file("x.pmo");
        ASSERT_TRUE(writeBytes(path, oldContent()));
        if (!c.othersFile)
            PermissionFolder::giveToNobody(path);
        ASSERT_EQ(0, ::chmod(path.c_str(), 0606));
        ASSERT_EQ(0, ::chmod(folder.path().c_str(), c.folderMode));

        const int status = runInChild([&] {
            if (!dropRoot())
                return childFailure(1, "cannot drop root");
            tpumoliste liste = newList(path, 10);
            std::signal(SIGXFSZ, SIG_IGN);
            // Room for the old three records and a little more, not for the new ten.
            const rlimit limit { 100, 100 };
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
                return childFailure(2, "setrlimit");
            return saveFailsCleanly(liste, 27,
                                    "Die Datei wäre größer, als die Grenze für Dateigrößen erlaubt",
                                    folder.path(), oldContent(), { "x.pmo" });
        });
        EXPECT_EQ(0, status);
    }
}

TEST(CommandFilePermissions, SavingKeepsOwnerGroupAndModeWithoutSetIdBits)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a file to another owner needs root";
    struct Case
    {
        const char* name;
        mode_t mode;
        mode_t expected;
    };
    const std::vector<Case> cases = {
        { "group-writable file of another user", 0664, 0664 },
        { "set-user-ID and set-group-ID bits", 06775, 0775 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        ASSERT_TRUE(dir.valid());
        const std::string path = dir.file("x.pmo");
        ASSERT_TRUE(writeBytes(path, oldContent()));
        ASSERT_EQ(0, ::chown(path.c_str(), kNobody, kNogroup));
        ASSERT_EQ(0, ::chmod(path.c_str(), c.mode));

        tpumoliste liste = newList(path);
        ASSERT_NO_THROW(liste.speichern());
        EXPECT_EQ(imagesOf(liste), readBytes(path));
        const struct stat st = statOf(path);
        EXPECT_EQ(kNobody, st.st_uid);
        EXPECT_EQ(kNogroup, st.st_gid);
        EXPECT_EQ(c.expected, st.st_mode & 07777);
        EXPECT_EQ(std::set<std::string> { "x.pmo" }, folderEntries(dir.path()));
    }
}

TEST(CommandFilePermissions, APupilsSaveLeavesTheTeachersFileTheTeachers)
{
    // A shared class folder: writable for the group, the file owned by the teacher and
    // writable for the group. The pupil cannot give a new file the teacher as owner, so the
    // file is rewritten and stays the teacher's.
    constexpr uid_t kTeacher = 4321;
    if (::geteuid() != 0)
        GTEST_SKIP() << "setting up two users needs root";
    PermissionFolder folder(false);
    ASSERT_TRUE(folder.valid());
    ASSERT_EQ(0, ::chown(folder.path().c_str(), kTeacher, kNogroup));
    ASSERT_EQ(0, ::chmod(folder.path().c_str(), 0775));
    const std::string path = folder.file("x.pmo");
    ASSERT_TRUE(writeBytes(path, oldContent()));
    ASSERT_EQ(0, ::chown(path.c_str(), kTeacher, kNogroup));
    ASSERT_EQ(0, ::chmod(path.c_str(), 0664));

    tpumoliste liste = newList(path);
    const int status = runInChild([&] {
        if (!dropRoot())
            return childFailure(1, "cannot drop root");
        try {
            liste.speichern();
        } catch (const EInOutError& e) {
            return childFailure(2, e.what());
        }
        return 0;
    });
    EXPECT_EQ(0, status);
    EXPECT_EQ(imagesOf(liste), readBytes(path));
    const struct stat st = statOf(path);
    EXPECT_EQ(kTeacher, st.st_uid);
    EXPECT_EQ(kNogroup, st.st_gid);
    EXPECT_EQ(0664u, st.st_mode & 07777);
    EXPECT_EQ(std::set<std::string> { "x.pmo" }, folderEntries(folder.path()));
}

TEST(CommandFileFaults, SavingAFileWithTwoNamesChangesBoth)
{
    TempDir dir;
    ASSERT_TRUE(dir.valid());
    const std::string path = dir.file("x.pmo");
    const std::string other = dir.file("other.pmo");
    ASSERT_TRUE(writeBytes(path, oldContent()));
    ASSERT_EQ(0, ::link(path.c_str(), other.c_str()));

    tpumoliste liste = newList(path);
    ASSERT_NO_THROW(liste.speichern());
    EXPECT_EQ(imagesOf(liste), readBytes(path));
    EXPECT_EQ(imagesOf(liste), readBytes(other));
    EXPECT_EQ(2u, statOf(path).st_nlink);
    EXPECT_EQ(statOf(path).st_ino, statOf(other).st_ino);
    EXPECT_EQ((std::set<std::string> { "x.pmo", "other.pmo" }), folderEntries(dir.path()));
}

TEST(CommandFileFaults, ProcessKilledBeforeTheNewFileTakesItsPlaceLeavesNothingBehind)
{
    const std::vector<bool> fileExists = { true, false };
    for (const bool exists : fileExists) {
        SCOPED_TRACE(exists ? "existing file" : "new file");
        TempDir dir;
        ASSERT_TRUE(dir.valid());
        const std::string path = dir.file("x.pmo");
        if (exists) {
            ASSERT_TRUE(writeBytes(path, oldContent()));
        }

        const int status = runInChild([&] {
            tpumoliste liste = newList(path);
            beforeReplacingHook = [] { ::raise(SIGKILL); };
            liste.speichern();
            return childFailure(1, "survived the save");
        });
        EXPECT_EQ(1000 + SIGKILL, status);
        EXPECT_EQ(exists ? std::optional<Bytes>(oldContent()) : std::nullopt, readBytes(path));
        EXPECT_EQ(exists ? std::set<std::string> { "x.pmo" } : std::set<std::string> {},
                  folderEntries(dir.path()));
    }
}

TEST(CommandFileFaults, AStaleTemporaryFileOfAnEarlierCrashIsNoObstacle)
{
    // Names as an earlier, killed save of this file could have left them; the save removes
    // them. Names of other forms are no save's and stay: among them the user's own files named
    // like the file with eight hex digits after it (a checksum, a date).
    const std::set<std::string> stale
        = { ".x.pmo.zozazurozi-neu-00000000", ".x.pmo.zozazurozi-neu-ffffffff" };
    const std::set<std::string> foreign = { ".x.pmo.",
                                            ".x.pmo.0000000g",
                                            ".x.pmo.000000000",
                                            ".x.pmo.deadbeef",
                                            ".x.pmo.00000000",
                                            ".x.pmo.zozazurozi-neu-0000000g",
                                            ".x.pmo.zozazurozi-neu-000000000" };
    for (const bool exists : { true, false }) {
        SCOPED_TRACE(exists ? "saved over an existing file" : "saved as a new file");
        TempDir dir;
        ASSERT_TRUE(dir.valid());
        const std::string path = dir.file("x.pmo");
        if (exists) {
            ASSERT_TRUE(writeBytes(path, oldContent()));
        }
        for (const std::set<std::string>& names : { stale, foreign }) {
            for (const std::string& name : names)
                ASSERT_TRUE(writeBytes(dir.file(name), recordImage(kOld1)));
        }

        tpumoliste liste = newList(path);
        ASSERT_NO_THROW(liste.speichern());
        ASSERT_NO_THROW(liste.speichern());
        EXPECT_EQ(imagesOf(liste), readBytes(path));
        std::set<std::string> expected = foreign;
        expected.insert("x.pmo");
        EXPECT_EQ(expected, folderEntries(dir.path()));
        for (const std::string& name : foreign)
            EXPECT_EQ(recordImage(kOld1), readBytes(dir.file(name)));
    }
}

} // namespace
