// The mirror of a window's command list and the folder of mirrors: the file against an
// independent model of the list after random edits, locks between windows, a killed process,
// failing writes.

#include "commands/CommandStore.h"
#include "files/DrawingFolder.h"
#include "files/ListMirror.h"
#include "files/ListMirrorInfo.h"
#include "files/ListMirrorReading.h"

#include "tests/support/FailingSystemCalls.h"
#include "tests/support/FileTestSupport.h"
#include "tests/support/RecordImages.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Each record is turned into bytes by recordImage(), not by the mirror, so the expected file
// content does not depend on the code under test. An empty model gives an empty Bytes.
Bytes imagesOf(const std::vector<tbefehl>& model)
{
    Bytes all;
    for (const tbefehl& r : model) {
        const Bytes one = recordImage(r);
        all.insert(all.end(), one.begin(), one.end());
    }
    return all;
}

// Draws a record from wide ranges, in an order that depends only on the generator, so that a seed
// gives the same records again.
tbefehl randomRecord(std::mt19937& random)
{
    // NaN is unequal to itself and -0.0 compares equal to 0.0, so records holding these can only
    // be checked by their bytes. That is why the tests compare images and not values.
    static constexpr double kOdd[] = { std::numeric_limits<double>::quiet_NaN(),
                                       std::numeric_limits<double>::infinity(), 1e308, -0.0 };
    std::uniform_int_distribution<int> code(0, 9);
    std::uniform_real_distribution<double> value(-1000, 1000);
    tbefehl r {};
    const int c = code(random);
    // Codes 0 to 8 are used as drawn. A 9 becomes 200, so that a code far outside that range also
    // has to pass through the file unchanged.
    r.befehl = static_cast<std::uint8_t>(c == 9 ? 200 : c);
    // About one record in seventeen gets one of the odd values, the others a value between -1000
    // and 1000.
    r.wert = random() % 17 == 0 ? kOdd[random() % 4] : value(random);
    r.farbe = static_cast<TColor>(random());
    r.stift = random() % 2 == 0;
    return r;
}

// The mask drops the file type and leaves the permission bits. A path that cannot be examined
// gives 0, which matches none of the modes the tests expect.
mode_t modeOf(const std::string& path)
{
    struct stat st = {};
    return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// A missing file gives 0 just as an empty one does, so this is only of use where a size above zero
// is expected.
std::uint64_t sizeOf(const std::string& path)
{
    struct stat st = {};
    return ::stat(path.c_str(), &st) == 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
}

// A list and its model, changed together.
struct Lists
{
    CommandStore store;
    std::vector<tbefehl> model;

    void append(const tbefehl& r)
    {
        store.push_back(r);
        model.push_back(r);
    }
    // Does nothing on an empty list, because pop_back() on an empty vector is undefined. The
    // random edits may therefore call it at any time.
    void takeBack()
    {
        if (!model.empty()) {
            store.pop_back();
            model.pop_back();
        }
    }
    void clear()
    {
        store.clear();
        model.clear();
    }
};

} // namespace

// An absolute first path wins. If it is null, empty or relative, the home folder is used with
// .local/state appended, and if that is not absolute either, the result is an empty string instead
// of a path relative to the working folder.
TEST(DrawingFolder, UserFolderFromTheEnvironment)
{
    struct Case
    {
        const char* xdg;
        const char* home;
        std::string expected;
    };
    const Case cases[] = {
        { "/s", "/h", "/s/zozazurozi" },
        { nullptr, "/h", "/h/.local/state/zozazurozi" },
        { "", "/h", "/h/.local/state/zozazurozi" },
        { "relativ/s", "/h", "/h/.local/state/zozazurozi" },
        { nullptr, nullptr, "" },
        { nullptr, "relativ", "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.xdg ? c.xdg : "(none)") + " " + (c.home ? c.home : "(none)"));
        EXPECT_EQ(c.expected, DrawingFolder::forUser(c.xdg, c.home));
    }
}

// After every random edit the file, the companion and the mirror's own answers are compared with
// the model. The seeds are fixed, so a failure comes back at the same seed and step.
TEST(ListMirror, RandomEditsLeaveTheListInTheFile)
{
    for (unsigned seed : { 1u, 2u, 3u }) {
        SCOPED_TRACE(seed);
        TempDir dir;
        std::mt19937 random(seed);
        Lists lists;
        ListMirror mirror(dir.file("state/zozazurozi"));
        // What the file holds: the list, or after a clearing what was cleared, until the list
        // has a record again.
        std::vector<tbefehl> kept;
        bool cleared = false;
        for (int step = 0; step < 500; ++step) {
            // Out of 100 draws, 0 to 54 append a record, 55 to 79 take one back, 80 to 82 clear
            // the list and 83 to 99 append a whole batch. Appending outweighs taking back, so the
            // list tends to grow between clearings.
            const unsigned what = random() % 100;
            const bool clearing = what >= 80 && what < 83;
            if (what < 55) {
                lists.append(randomRecord(random));
            } else if (what < 80) {
                lists.takeBack();
            } else if (clearing) {
                lists.clear();
            } else {
                // A file opened: its records behind the list's.
                const unsigned n = random() % 200;
                for (unsigned i = 0; i < n; ++i)
                    lists.append(randomRecord(random));
            }
            // A clearing has to be announced through followClearing(). The same empty list passed
            // to follow() would count as records taken back, and the file would then be expected
            // to hold nothing.
            if (clearing) {
                mirror.followClearing(lists.store);
                // Clearing changes the flag but not kept. A second clearing leaves the flag set,
                // and clearing when nothing was kept leaves it unset, since there is nothing to
                // hold on to.
                cleared = cleared || !kept.empty();
            } else {
                mirror.follow(lists.store);
                // An empty list after a clearing does not replace what was cleared. Say five
                // records were cleared and a record is then taken back from the empty list: kept
                // stays at five. The next append makes kept that single record and ends the
                // cleared state.
                if (!lists.model.empty() || !cleared) {
                    kept = lists.model;
                    cleared = false;
                }
            }
            ASSERT_TRUE(mirror.keeping());
            ASSERT_EQ(kept.size(), mirror.count());
            ASSERT_EQ(cleared && !kept.empty(), mirror.holdsCleared());
            // An empty path means that no file has been made yet, which is right only as long as
            // there is nothing to keep.
            if (mirror.path().empty()) {
                ASSERT_TRUE(kept.empty()) << "no file after a record";
                continue;
            }
            const std::optional<Bytes> bytes = readBytes(mirror.path());
            ASSERT_TRUE(bytes.has_value());
            ASSERT_EQ(imagesOf(kept), *bytes) << "step " << step;
            const std::optional<Bytes> info = readBytes(listMirrorInfoPath(mirror.path()));
            ASSERT_TRUE(info.has_value());
            const std::optional<ListMirrorInfo> decoded
                = decodeListMirrorInfo(info->data(), info->size());
            ASSERT_TRUE(decoded.has_value());
            ASSERT_EQ(kept.size(), decoded->count);
            ASSERT_EQ(cleared && !kept.empty(), decoded->cleared);
            // No write fails in this test, so total has to equal count at every step. After a
            // clearing the list itself is empty, and total then has to give the size of what was
            // cleared.
            ASSERT_EQ(cleared ? kept.size() : lists.model.size(), decoded->total);
        }
        // What the file holds is restored, record for record.
        const std::string path = mirror.path();
        mirror.leave();
        // With nothing kept there is no left drawing to examine.
        if (kept.empty())
            continue;
        // The limit of 1048576 records cannot be reached here: 500 steps of at most 199 records
        // each make 99500.
        const LeftDrawing left = examineLeftDrawing(path, 1u << 20);
        ASSERT_EQ(LeftDrawing::State::restorable, left.state);
        std::vector<tbefehl> restored;
        // The callback gets a pointer and a number of records and may be called for one block
        // after another, so it appends to what it already has instead of replacing it.
        readLeftDrawing(path, left.info.count, [&](const tbefehl* records, std::size_t n) {
            restored.insert(restored.end(), records, records + n);
        });
        EXPECT_EQ(imagesOf(kept), imagesOf(restored));
    }
}

TEST(ListMirror, ListChangedOtherThanAtItsEndIsWrittenAnew)
{
    TempDir dir;
    Lists lists;
    ListMirror mirror(dir.path());
    lists.append({ 1, 10, 0, true });
    lists.append({ 2, 20, 0, true });
    mirror.follow(lists.store);
    // Taken back and replaced between two calls.
    lists.takeBack();
    lists.append({ 3, 30, 0, false });
    // The list has two records at both calls, so its length alone does not show that the second
    // was replaced. The mirror has to notice that a record it has already written is different
    // now.
    mirror.follow(lists.store);
    // readBytes() gives an optional, so a file that cannot be read compares unequal and fails the
    // test too.
    EXPECT_EQ(imagesOf(lists.model), readBytes(mirror.path()));
}

TEST(ListMirror, FolderAndFileAreTheUsersOnly)
{
    TempDir dir;
    const std::string folder = dir.file("state/zozazurozi");
    Lists lists;
    ListMirror mirror(folder);
    // Following an empty list must not create the folder, so that a window in which nothing is
    // drawn leaves no trace on disk.
    mirror.follow(lists.store);
    EXPECT_TRUE(folderEntries(dir.path()).empty()) << "nothing made before the first record";
    lists.append({ 1, 100, 0, true });
    mirror.follow(lists.store);
    // Both levels are missing beforehand, so the mode is checked for the parent as well as for the
    // folder itself.
    EXPECT_EQ(mode_t { 0700 }, modeOf(dir.file("state")));
    EXPECT_EQ(mode_t { 0700 }, modeOf(folder));
    EXPECT_EQ(mode_t { 0600 }, modeOf(mirror.path()));
    EXPECT_EQ(folder, mirror.path().substr(0, folder.size()));
}

// Both mirrors and the folder that looks for left drawings live in this one process. The lock must
// therefore also keep holders within a process apart, which classic POSIX record locks do not do.
TEST(ListMirror, LeftDrawingIsOfferedOnlyOnceItsWindowHasEnded)
{
    TempDir dir;
    const DrawingFolder folder(dir.path());
    Lists first;
    Lists second;
    ListMirror a(dir.path());
    ListMirror b(dir.path());
    first.append({ 1, 100, 0, true });
    second.append({ 3, 90, 0, true });
    second.append({ 1, 50, 0, true });
    a.follow(first.store);
    b.follow(second.store);
    EXPECT_NE(a.path(), b.path());
    EXPECT_FALSE(folder.hasLeftDrawing()) << "both windows still run";
    EXPECT_FALSE(folder.claimNewest().has_value());

    b.leave();
    EXPECT_TRUE(folder.hasLeftDrawing());
    // Only the file of b can be claimed, as a still holds its own.
    std::optional<LockedFile> claimed = folder.claimNewest();
    ASSERT_TRUE(claimed.has_value());
    EXPECT_EQ(imagesOf(second.model), readBytes(claimed->path));
    // A claimed drawing is nobody else's while it is read.
    EXPECT_FALSE(folder.hasLeftDrawing());
    // Giving up the claim frees the file but does not delete it, so the drawing is on offer again.
    claimed.reset();
    EXPECT_TRUE(folder.hasLeftDrawing());
}

// Taking back the last record empties the mirror, in contrast to a clearing, after which the
// cleared records stay in the file. On leaving, an empty mirror has to remove both its file and
// the companion.
TEST(ListMirror, EmptyMirrorLeavesNothing)
{
    TempDir dir;
    Lists lists;
    ListMirror mirror(dir.path());
    lists.append({ 1, 100, 0, true });
    mirror.follow(lists.store);
    lists.takeBack();
    mirror.follow(lists.store);
    mirror.leave();
    EXPECT_TRUE(folderEntries(dir.path()).empty());
    EXPECT_FALSE(DrawingFolder(dir.path()).hasLeftDrawing());
}

TEST(DrawingFolder, NewestLeftDrawingIsClaimedAndLeftAsItIs)
{
    TempDir dir;
    const std::string older = dir.file("zeichnung-1.pmo");
    const std::string newer = dir.file("zeichnung-2.pmo");
    ASSERT_TRUE(writeBytes(older, recordImage(1, 1, 0, 1)));
    // Two whole records of 24 bytes and two stray bytes, 50 bytes in all, so that trimming the
    // tail while claiming would show in the comparison at the end.
    ASSERT_TRUE(writeBytes(
        newer, concat({ recordImage(2, 2, 0, 1), recordImage(3, 3, 0, 1), Bytes { 7, 7 } })));
    // Each pair is the access time and the modification time. Setting them by hand, to 1000 and
    // 2000 seconds, keeps the order independent of how fast the files are written and how finely
    // the clock counts.
    const struct timespec times[2][2]
        = { { { 1000, 0 }, { 1000, 0 } }, { { 2000, 0 }, { 2000, 0 } } };
    ASSERT_EQ(0, ::utimensat(AT_FDCWD, older.c_str(), times[0], 0));
    ASSERT_EQ(0, ::utimensat(AT_FDCWD, newer.c_str(), times[1], 0));
    // Neither another name nor a folder of the right name is a drawing.
    ASSERT_TRUE(writeBytes(dir.file("zeichnung-9.txt"), recordImage(4, 4, 0, 1)));
    // This folder and the .txt file carry the current time, far later than second 2000. Either
    // would be claimed ahead of the right file if its name or its kind were accepted.
    ASSERT_EQ(0, ::mkdir(dir.file("zeichnung-8.pmo").c_str(), 0700));

    const std::optional<LockedFile> claimed = DrawingFolder(dir.path()).claimNewest();
    ASSERT_TRUE(claimed.has_value());
    EXPECT_EQ(newer, claimed->path);
    // Whether and how much of it is read is decided later; claiming changes nothing.
    EXPECT_EQ(concat({ recordImage(2, 2, 0, 1), recordImage(3, 3, 0, 1), Bytes { 7, 7 } }),
              readBytes(newer));
}

TEST(DrawingFolder, PruneKeepsTheNewestAndNeverARunningWindowsFile)
{
    TempDir dir;
    const DrawingFolder folder(dir.path());
    for (int i = 1; i <= 5; ++i) {
        const std::string name = dir.file("zeichnung-" + std::to_string(i) + ".pmo");
        ASSERT_TRUE(writeBytes(name, i == 3 ? Bytes {} : recordImage(1, i, 0, 1)));
        const struct timespec at[2] = { { 1000 * i, 0 }, { 1000 * i, 0 } };
        ASSERT_EQ(0, ::utimensat(AT_FDCWD, name.c_str(), at, 0));
    }
    Lists lists;
    lists.append({ 1, 1, 0, true });
    ListMirror running(dir.path());
    running.follow(lists.store);
    // Of the five finished files only the two newest stay, 4 and 5. The running window's file does
    // not use up one of the two places: if it did, 4 would be gone as well.
    folder.prune(2);
    const std::string runningName = running.path().substr(dir.path().size() + 1);
    // The companion of the running mirror has to survive together with its file, since without it
    // the drawing would count as damaged.
    EXPECT_EQ((std::set<std::string> { "zeichnung-4.pmo", "zeichnung-5.pmo", runningName,
                                       runningName + ".info" }),
              folderEntries(dir.path()));
}

TEST(ListMirror, DrawingSurvivesAKilledProcess)
{
    TempDir dir;
    std::mt19937 random(7);
    Lists lists;
    for (int i = 0; i < 300; ++i)
        lists.append(randomRecord(random));
    // The child follows the list after each record, as a window would, and never reaches leave().
    // What the parent finds is what had been handed to the system by the last follow().
    const int status = runInChild([&] {
        ListMirror mirror(dir.path());
        CommandStore store;
        for (const tbefehl& r : lists.model) {
            store.push_back(r);
            mirror.follow(store);
        }
        // SIGKILL cannot be caught, so no destructor and no clean-up runs. The system drops the
        // dead process's locks, which lets the parent claim the file. The return below is reached
        // only if the signal fails.
        std::raise(SIGKILL);
        return 1;
    });
    // A child ended by a signal is reported as 1000 plus the signal's number, here 1009, which
    // keeps it apart from an ordinary exit status.
    ASSERT_EQ(1000 + SIGKILL, status);
    const std::optional<LockedFile> claimed = DrawingFolder(dir.path()).claimNewest();
    ASSERT_TRUE(claimed.has_value());
    EXPECT_EQ(imagesOf(lists.model), readBytes(claimed->path));
}

TEST(ListMirror, FailingWriteKeepsABeginningOfTheList)
{
    TempDir dir;
    std::string path;
    // In a child: the file-size limit (10 records) stays with it.
    const int status = runInChild([&dir]() -> int {
        // Going past the limit raises SIGXFSZ, which ends the process by default. With the signal
        // ignored, the write returns an error that the mirror can deal with.
        std::signal(SIGXFSZ, SIG_IGN);
        const struct rlimit limit = { 10 * 24, 10 * 24 };
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
            return childFailure(1, "setrlimit");
        ListMirror mirror(dir.path());
        CommandStore store;
        for (int i = 0; i < 5; ++i)
            store.push_back({ 1, double(i), 0, true });
        mirror.follow(store);
        if (!mirror.keeping() || sizeOf(mirror.path()) != 5 * 24)
            return childFailure(2, "five records kept");
        for (int i = 5; i < 15; ++i)
            store.push_back({ 2, double(i), 0, true });
        // Fifteen records need 360 bytes and only 240 are allowed, so part of the new ones may
        // reach the file before the error. It has to be back at the 120 bytes of the first five
        // afterwards.
        mirror.follow(store);
        if (mirror.keeping() || sizeOf(mirror.path()) != 5 * 24)
            return childFailure(3, "the failed records are cut off again");
        // The list now has 14 records and is still longer than the file, so the file must stay as
        // it is.
        store.pop_back();
        mirror.follow(store);
        if (sizeOf(mirror.path()) != 5 * 24)
            return childFailure(4, "nothing written after the failure");
        // 14 less 11 leaves 3 records, fewer than the 5 in the file. Now the file has to be cut
        // even though the mirror has stopped writing, or it would hold commands the list no longer
        // has.
        for (int i = 0; i < 11; ++i)
            store.pop_back();
        mirror.follow(store);
        if (sizeOf(mirror.path()) != 3 * 24)
            return childFailure(5, "taking back still cuts");
        mirror.leave();
        return 0;
    });
    EXPECT_EQ(0, status);
}

TEST(ListMirror, UnusableFolderKeepsQuiet)
{
    TempDir dir;
    // An ordinary file stands where the folder should be, so the folder can be neither made nor
    // used.
    ASSERT_TRUE(writeBytes(dir.file("zozazurozi"), Bytes {}));
    Lists lists;
    ListMirror mirror(dir.file("zozazurozi"));
    lists.append({ 1, 100, 0, true });
    mirror.follow(lists.store);
    EXPECT_FALSE(mirror.keeping());
    // Further calls after the failure must be harmless and must not make a path appear.
    lists.takeBack();
    mirror.follow(lists.store);
    EXPECT_TRUE(mirror.path().empty());
}

namespace {

bool fileExists(const std::string& path)
{
    struct stat st = {};
    return ::lstat(path.c_str(), &st) == 0;
}

// Gives nothing both when the companion cannot be read and when its bytes do not decode.
std::optional<ListMirrorInfo> infoOf(const std::string& mirrorPath)
{
    const std::optional<Bytes> bytes = readBytes(listMirrorInfoPath(mirrorPath));
    if (!bytes)
        return std::nullopt;
    return decodeListMirrorInfo(bytes->data(), bytes->size());
}

} // namespace

TEST(ListMirror, FullDiskStopsTheFileButTheCompanionCountsOn)
{
    TempDir dir;
    Lists lists;
    ListMirror mirror(dir.path());
    for (int i = 0; i < 3; ++i) {
        lists.append({ 1, double(i), 0, true });
        mirror.follow(lists.store);
    }
    const std::string path = mirror.path();
    // The next record's write fails as on a full disk; the companion is rewritten in place.
    {
        // The first write tells the companion how many records are to come, the second is the
        // record's.
        FailingSystemCalls recordWrites({ { "pwrite", 2, ENOSPC, false } });
        SystemCallsScope scope(recordWrites);
        lists.append({ 2, 9, 0, true });
        mirror.follow(lists.store);
    }
    EXPECT_FALSE(mirror.keeping());
    EXPECT_EQ(ENOSPC, mirror.failure());
    // The calls work again by now, yet the mirror must not resume: the failed record is missing
    // from the file, and later ones behind the first three would leave a gap.
    for (int i = 0; i < 4; ++i) {
        lists.append({ 3, double(i), 0, true });
        mirror.follow(lists.store);
    }
    EXPECT_EQ(3u, mirror.count());
    EXPECT_EQ(imagesOf({ lists.model.begin(), lists.model.begin() + 3 }), readBytes(path));
    const std::optional<ListMirrorInfo> info = infoOf(path);
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(3u, info->count);
    // Three records were written, one failed and four followed, which makes 8. Count and total
    // together tell that five records are missing from the file.
    EXPECT_EQ(8u, info->total);
    mirror.leave();
    const LeftDrawing left = examineLeftDrawing(path, 1000);
    EXPECT_EQ(LeftDrawing::State::restorable, left.state);
    EXPECT_EQ(3u, left.info.count);
    EXPECT_EQ(8u, left.info.total);
}

TEST(ListMirror, FailingCutRemovesTheMirror)
{
    TempDir dir;
    Lists lists;
    ListMirror mirror(dir.path());
    for (int i = 0; i < 3; ++i) {
        lists.append({ 1, double(i), 0, true });
        mirror.follow(lists.store);
    }
    const std::string path = mirror.path();
    {
        // Every ftruncate from the first one on fails, so the file cannot be shortened by trying
        // again.
        FailingSystemCalls calls({ { "ftruncate", 1, EIO, true } });
        SystemCallsScope scope(calls);
        lists.takeBack();
        mirror.follow(lists.store);
        lists.takeBack();
        mirror.follow(lists.store);
        // Makes sure that the fault was really met. The exact number is left open, as the mirror
        // need not try the second cut after the first has failed.
        ASSERT_GE(calls.failures(), 1);
    }
    EXPECT_FALSE(mirror.keeping());
    mirror.leave();
    // A file of three commands for a list of one would be restored as the drawing.
    EXPECT_FALSE(fileExists(path));
    EXPECT_FALSE(fileExists(listMirrorInfoPath(path)));
    EXPECT_FALSE(DrawingFolder(dir.path()).hasLeftDrawing());
}

TEST(ListMirrorReading, WhatTheCompanionDoesNotVouchForIsRefusedUnread)
{
    TempDir dir;
    Lists lists;
    for (int i = 0; i < 50; ++i)
        lists.append({ static_cast<std::uint8_t>(1 + i % 8), double(i), TColor(i), i % 2 == 0 });
    // Leaves a finished mirror of the 50 records in a folder of its own, so that what one case
    // changes cannot reach the next. The path is copied before leave().
    const auto leftMirror = [&](const std::string& name) {
        const std::string folder = dir.file(name);
        ListMirror mirror(folder);
        mirror.follow(lists.store);
        const std::string path = mirror.path();
        mirror.leave();
        return path;
    };
    struct Case
    {
        const char* name;
        std::function<void(const std::string& path)> change;
        LeftDrawing::State expected;
    };
    const Case cases[] = {
        { "as left", [](const std::string&) {}, LeftDrawing::State::restorable },
        { "records replaced by random bytes",
          [](const std::string& path) {
              std::mt19937 random(5);
              // Exactly as long as the real records, 1200 bytes, so the size gives nothing away
              // and only a check of the content can find the change.
              Bytes noise(50 * 24);
              for (unsigned char& b : noise)
                  b = static_cast<unsigned char>(random());
              ASSERT_TRUE(writeBytes(path, noise));
          },
          LeftDrawing::State::damaged },
        { "one byte of one value changed",
          [](const std::string& path) {
              Bytes bytes = *readBytes(path);
              // Flips a single bit in byte 417 of the file, which is byte 9 of the eighteenth
              // record. The length and all other records stay right.
              bytes[24 * 17 + 9] ^= 1;
              ASSERT_TRUE(writeBytes(path, bytes));
          },
          LeftDrawing::State::damaged },
        { "file shorter than the companion says",
          [](const std::string& path) { ASSERT_EQ(0, ::truncate(path.c_str(), 49 * 24)); },
          LeftDrawing::State::damaged },
        { "no companion",
          [](const std::string& path) { ASSERT_EQ(0, ::unlink(listMirrorInfoPath(path).c_str())); },
          LeftDrawing::State::damaged },
        { "companion torn",
          [](const std::string& path) {
              Bytes info = *readBytes(listMirrorInfoPath(path));
              // One flipped bit in the companion must be enough to make it worthless, although the
              // records themselves are untouched.
              info[20] ^= 0x40;
              ASSERT_TRUE(writeBytes(listMirrorInfoPath(path), info));
          },
          LeftDrawing::State::damaged },
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = leftMirror("f" + std::to_string(n++));
        c.change(path);
        EXPECT_EQ(c.expected, examineLeftDrawing(path, 1000).state);
    }
    // More than the budget: refused before a record is read, and no file changes.
    const std::string path = leftMirror("gross");
    // Eight bytes more than the 50 records the companion counts. If the refused file were trimmed
    // to whole records, the comparison with before would fail.
    ASSERT_EQ(0, ::truncate(path.c_str(), 50 * 24 + 8));
    const std::optional<Bytes> before = readBytes(path);
    // Without rules no call fails, and the object only records which calls are made.
    FailingSystemCalls calls;
    {
        SystemCallsScope scope(calls);
        // The limit is one record below the 50 in the companion. The count is still handed back,
        // so a caller can say how large the refused drawing is.
        const LeftDrawing left = examineLeftDrawing(path, 49);
        EXPECT_EQ(LeftDrawing::State::tooLarge, left.state);
        EXPECT_EQ(50u, left.info.count);
    }
    EXPECT_EQ(before, readBytes(path));
    EXPECT_EQ(1u, calls.calls().size()) << "only the companion is opened";
}

TEST(ListMirrorReading, SparseFileOfGigabytesIsNotRead)
{
    TempDir dir;
    Lists lists;
    lists.append({ 1, 1, 0, true });
    ListMirror mirror(dir.path());
    mirror.follow(lists.store);
    const std::string path = mirror.path();
    mirror.leave();
    // 8 GB of holes behind the record, and no companion that vouches for them.
    ASSERT_EQ(0, ::truncate(path.c_str(), off_t { 8 } << 30));
    // Judged by its size, the file would hold some 357 million records, far above the limit of
    // 16777216, and would be too large. The single record in the companion has to decide instead.
    const LeftDrawing left = examineLeftDrawing(path, 1u << 24);
    EXPECT_EQ(LeftDrawing::State::restorable, left.state);
    EXPECT_EQ(1u, left.info.count);
    // Examining does not cut off the holes either.
    EXPECT_EQ(std::uint64_t { 8 } << 30, sizeOf(path));
}

TEST(ListMirror, KillDuringALargeAppendLeavesWhatTheCompanionVouchesFor)
{
    TempDir dir;
    constexpr std::size_t kOpened = 100000;
    const int status = runInChild([&dir]() -> int {
        ListMirror mirror(dir.path());
        CommandStore store;
        store.push_back({ 1, 1, 0, true });
        mirror.follow(store);
        for (std::size_t i = 1; i < kOpened; ++i)
            store.push_back({ 3, double(i % 360), 0, true });
        // Killed at the write of the second block of the opened file's records.
        FailingSystemCalls calls({ { "pwrite", 4, 0, false } });
        // Counting starts here, so the writes for the first record do not count. The first write
        // announces the new total, the second is the first block, the third makes the companion
        // vouch for it, and the fourth is the second block.
        SystemCallsScope scope(calls);
        mirror.follow(store);
        return 1;
    });
    ASSERT_EQ(1000 + SIGKILL, status);
    const std::optional<LockedFile> claimed = DrawingFolder(dir.path()).claimNewest();
    ASSERT_TRUE(claimed.has_value());
    const LeftDrawing left = examineLeftDrawing(claimed->path, kOpened);
    EXPECT_EQ(LeftDrawing::State::restorable, left.state);
    // The first record and the first block of the others; the opened file's length is known.
    EXPECT_EQ(1u + 43690u, left.info.count);
    // The total was written ahead of the records, so it survives the kill. A block is 43690
    // records, the most that fit into 1 MiB: 43690 times 24 is 1048560 bytes, 16 short of it.
    EXPECT_EQ(kOpened, left.info.total);
}
