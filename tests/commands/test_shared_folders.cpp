// Saves and readings in folders that other users share (/tmp, a class folder): what another
// user puts there under the names that saves use is neither taken for the user's own nor lets
// it block or turn a save. The second user is a real one: the cases run as root and as nobody.

#include "commands/EInOutError.h"
#include "files/EarlierContentNotices.h"
#include "commands/FileErrors.h"
#include "files/FileReplacement.h"
#include "commands/Pumoliste_U.h"
#include "tests/support/FailingSystemCalls.h"
#include "tests/support/FileTestSupport.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <grp.h>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr uid_t kNobody = 65534;
constexpr gid_t kNogroup = 65534;
// A third user, neither the saving user nor root; no account is needed for a file's owner.
constexpr uid_t kStranger = 4242;

Bytes drawing(std::size_t records, std::uint8_t code)
{
    Bytes bytes;
    for (std::size_t i = 0; i < records; ++i) {
        const Bytes one = recordImage(code, static_cast<double>(i), 0x0000FFu, 1);
        bytes.insert(bytes.end(), one.begin(), one.end());
    }
    return bytes;
}

// Saves bytes to path; empty on success, otherwise the code and message.
std::string save(const std::string& path, const Bytes& bytes)
{
    try {
        replaceFileContent(path, bytes.size(), [&bytes](const ContentSink& write) {
            write(bytes.data(), bytes.size());
        });
    } catch (const EInOutError& e) {
        return std::to_string(e.ErrorCode) + " " + e.what();
    }
    return {};
}

// In a child: becomes uid with a state folder of its own.
bool becomeUser(uid_t uid, const std::string& state)
{
    ::setenv("XDG_STATE_HOME", state.c_str(), 1);
    if (uid == ::geteuid())
        return true;
    return ::setgroups(0, nullptr) == 0 && ::setgid(kNogroup) == 0 && ::setuid(uid) == 0;
}

class SharedFolders : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << "needs root to act as a second user (nobody)";
        ASSERT_TRUE(dir.valid());
        ASSERT_EQ(0, ::chmod(dir.path().c_str(), 0755)); // nobody passes through
        for (const uid_t uid : { uid_t { 0 }, kNobody }) {
            const std::string state = stateOf(uid);
            ASSERT_EQ(0, ::mkdir(state.c_str(), 0700));
            ASSERT_EQ(0, ::chown(state.c_str(), uid, uid == 0 ? 0 : kNogroup));
        }
    }

    std::string stateOf(uid_t uid) const { return dir.file("state-" + std::to_string(uid)); }

    // A folder that everyone may write into, with the sticky bit or without.
    std::string sharedFolder(const std::string& name, mode_t mode) const
    {
        const std::string folder = dir.file(name);
        EXPECT_EQ(0, ::mkdir(folder.c_str(), 0755));
        EXPECT_EQ(0, ::chmod(folder.c_str(), mode));
        return folder;
    }

    TempDir dir;
};

// Another user's regular file under the backup's name of the user's file: the user's saves of
// every kind and the opening go on as if it were not there, and it stays as it was.
TEST_F(SharedFolders, AnotherUsersFileUnderTheBackupsNameBlocksNothing)
{
    struct Case
    {
        const char* name;
        mode_t folderMode;
        uid_t user;
        uid_t other;
    };
    const Case cases[] = {
        { "nobody in a sticky folder, root's file", 01777, kNobody, 0 },
        { "root in a sticky folder, nobody's file", 01777, 0, kNobody },
        { "nobody in an open folder, root's file", 0777, kNobody, 0 },
        { "root in an open folder, nobody's file", 0777, 0, kNobody },
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = sharedFolder("shared" + std::to_string(++n), c.folderMode);
        const std::string path = folder + "/h.pmo";
        const std::string picture = folder + "/h.svg";
        ASSERT_TRUE(writeBytes(path, drawing(3, 1)));
        ASSERT_EQ(0, ::chown(path.c_str(), c.user, c.user == 0 ? 0 : kNogroup));
        const Bytes planted = { 'f', 'r', 'e', 'm', 'd' };
        std::vector<std::string> plants;
        for (const std::string& name : { path, picture }) {
            const std::string plant = folder + "/." + baseName(name) + ".zozazurozi-sicherung";
            ASSERT_TRUE(writeBytes(plant, planted));
            ASSERT_EQ(0, ::chown(plant.c_str(), c.other, c.other == 0 ? 0 : kNogroup));
            plants.push_back(plant);
        }

        const int status = runInChild([&] {
            if (!becomeUser(c.user, stateOf(c.user)))
                return childFailure(1, "cannot become the user");
            // Replaced by a new file, then, with a second name, rewritten in place.
            if (const std::string failed = save(path, drawing(5, 2)); !failed.empty())
                return childFailure(2, "replacing: " + failed);
            if (::link(path.c_str(), (folder + "/h2.pmo").c_str()) != 0)
                return childFailure(3, "link");
            if (const std::string failed = save(path, drawing(7, 3)); !failed.empty())
                return childFailure(4, "in place: " + failed);
            if (readBytes(folder + "/h2.pmo") != drawing(7, 3))
                return childFailure(5, "not rewritten in place");
            if (const std::string failed = save(picture, { '<', '/', '>' }); !failed.empty())
                return childFailure(6, "a new picture: " + failed);
            tpumoliste liste;
            liste.dateiname = path;
            try {
                liste.oeffnen();
            } catch (const EInOutError& e) {
                return childFailure(7, std::string("opening: ") + e.what());
            }
            if (liste.count() != 7)
                return childFailure(8, "not the saved drawing");
            if (!takeEarlierContentNotices().empty())
                return childFailure(9, "another's file taken for an interrupted save");
            return 0;
        });
        EXPECT_EQ(0, status);
        for (const std::string& plant : plants) {
            EXPECT_EQ(planted, readBytes(plant));
            struct stat st = {};
            ASSERT_EQ(0, ::lstat(plant.c_str(), &st));
            EXPECT_EQ(c.other, st.st_uid);
        }
        EXPECT_EQ(
            (std::set<std::string> { "h.pmo", "h2.pmo", "h.svg", ".h.pmo.zozazurozi-sicherung",
                                     ".h.svg.zozazurozi-sicherung" }),
            folderEntries(folder));
    }
}

// In a sticky folder that everyone may write into, a file's backup goes to the user's state
// folder: no one else can take its name there first.
TEST_F(SharedFolders, BackupsOfFilesInAStickyFolderGoToTheStateFolder)
{
    const std::string folder = sharedFolder("tmp", 01777);
    const std::string path = folder + "/h.pmo";
    ASSERT_TRUE(writeBytes(path, drawing(3, 1)));
    ASSERT_EQ(0, ::link(path.c_str(), (folder + "/h2.pmo").c_str())); // rewritten in place
    ::setenv("XDG_STATE_HOME", stateOf(0).c_str(), 1);
    // What lies in the state folder and beside the file while the new content is written.
    std::string during;
    const Bytes bytes = drawing(5, 2);
    try {
        replaceFileContent(path, bytes.size(), [&](const ContentSink& write) {
            during = "";
            for (const std::string& name : folderEntries(stateOf(0) + "/zozazurozi"))
                during += name;
            for (const std::string& name : folderEntries(folder)) {
                if (name.find("sicherung") != std::string::npos)
                    during += "beside:" + name;
            }
            write(bytes.data(), bytes.size());
        });
    } catch (const EInOutError& e) {
        FAIL() << e.what();
    }
    EXPECT_NE(std::string::npos, during.find("h.pmo.zozazurozi-sicherung")) << during;
    EXPECT_EQ(std::string::npos, during.find("beside:")) << during;
    EXPECT_EQ(bytes, readBytes(path));
    EXPECT_EQ(bytes, readBytes(folder + "/h2.pmo"));
    EXPECT_TRUE(folderEntries(stateOf(0) + "/zozazurozi").empty());
}

// fs.protected_symlinks for every folder of the path: a link that another user put into a
// sticky folder that everyone may write into is not followed on the way to the file either,
// whether the system itself would follow it or not.
TEST_F(SharedFolders, ALinkPlantedInAFolderOfThePathIsNotFollowed)
{
    const std::string sticky = sharedFolder("sticky", 01777);
    // The user's own folder with a precious file, where the planted link points.
    const std::string important = dir.file("important");
    ASSERT_EQ(0, ::mkdir(important.c_str(), 0755));
    ASSERT_EQ(0, ::chown(important.c_str(), kNobody, kNogroup));
    const Bytes precious = { 'w', 'i', 'c', 'h', 't', 'i', 'g' };
    ASSERT_TRUE(writeBytes(important + "/d.logo", precious));
    ASSERT_EQ(0, ::chown((important + "/d.logo").c_str(), kNobody, kNogroup));

    struct Case
    {
        const char* name;
        uid_t linkOwner;
        bool followed;
    };
    const Case cases[] = {
        { "a third user's link", kStranger, false },
        { "the user's own link", kNobody, true },
        { "the folder owner's link", 0, true },
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(writeBytes(important + "/d.logo", precious));
        const std::string link = sticky + "/dir" + std::to_string(++n);
        ASSERT_EQ(0, ::symlink(important.c_str(), link.c_str()));
        ASSERT_EQ(0, ::lchown(link.c_str(), c.linkOwner, kNogroup));
        const Bytes logo = { 'F', 'D', ' ', '1', '0' };
        const int status = runInChild([&] {
            if (!becomeUser(kNobody, stateOf(kNobody)))
                return childFailure(1, "cannot become nobody");
            for (const std::string& name : { link + "/d.logo", link + "/./neu.logo" }) {
                const std::string result = save(name, logo);
                if (c.followed != result.empty())
                    return childFailure(2, name + ": " + (result.empty() ? "written" : result));
                if (!c.followed && !result.starts_with("5 Dateizugriff verweigert"))
                    return childFailure(3, name + ": " + result);
            }
            return 0;
        });
        EXPECT_EQ(0, status);
        EXPECT_EQ(c.followed ? logo : precious, readBytes(important + "/d.logo"));
        EXPECT_EQ(c.followed, readBytes(important + "/neu.logo").has_value());
        static_cast<void>(::unlink((important + "/neu.logo").c_str()));
    }
}

// A folder of the path that its owner swaps for a link after the save walked past it (here:
// just before the new file is made in it): the save goes on in the folder it found, or stops,
// and never writes where the link points.
TEST_F(SharedFolders, AFolderSwappedForALinkDuringTheSaveIsNotFollowed)
{
    const std::string sticky = sharedFolder("sticky", 01777);
    const std::string important = dir.file("important");
    ASSERT_EQ(0, ::mkdir(important.c_str(), 0755));
    ASSERT_EQ(0, ::chown(important.c_str(), kNobody, kNogroup));
    const Bytes precious = { 'w', 'i', 'c', 'h', 't', 'i', 'g' };
    ASSERT_TRUE(writeBytes(important + "/d.logo", precious));
    ASSERT_EQ(0, ::chown((important + "/d.logo").c_str(), kNobody, kNogroup));
    // A third user's own folder in the sticky folder, open to everyone.
    const std::string theirs = sticky + "/dir";
    ASSERT_EQ(0, ::mkdir(theirs.c_str(), 0777));
    ASSERT_EQ(0, ::chmod(theirs.c_str(), 0777));
    ASSERT_EQ(0, ::chown(theirs.c_str(), kStranger, kNogroup));
    const Bytes logo = { 'F', 'D', ' ', '1', '0' };
    const int status = runInChild([&] {
        // nobody, who may become root again for the third user's move.
        ::setenv("XDG_STATE_HOME", stateOf(kNobody).c_str(), 1);
        if (::setgroups(0, nullptr) != 0 || ::setresgid(kNogroup, kNogroup, 0) != 0
            || ::setresuid(kNobody, kNobody, 0) != 0)
            return childFailure(1, "cannot become nobody");
        FailingSystemCalls swapping;
        bool swapped = false;
        swapping.onCall = [&](const std::string& call, std::size_t) {
            if (swapped || (call != "open" && call != "open_tmpfile"))
                return;
            swapped = true;
            if (::seteuid(0) != 0)
                return;
            static_cast<void>(::rename(theirs.c_str(), (theirs + ".alt").c_str()));
            static_cast<void>(::symlink(important.c_str(), theirs.c_str()));
            static_cast<void>(::lchown(theirs.c_str(), kStranger, kNogroup));
            static_cast<void>(::seteuid(kNobody));
        };
        {
            const SystemCallsScope scope(swapping);
            static_cast<void>(save(theirs + "/d.logo", logo));
        }
        return swapped ? 0 : childFailure(2, "no call to swap the folder at");
    });
    EXPECT_EQ(0, status);
    struct stat st = {};
    ASSERT_EQ(0, ::lstat(theirs.c_str(), &st));
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the folder was not swapped";
    EXPECT_EQ(precious, readBytes(important + "/d.logo"));
    EXPECT_EQ(std::set<std::string> { "d.logo" }, folderEntries(important));
}

} // namespace
