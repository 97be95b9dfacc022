/*
 * Tests how tpumoliste reads and writes its binary command files, working in the folder that the
 * TempDirTest fixture supplies as dir. A test sets dateiname first, because vorhanden, oeffnen and
 * speichern take no path and work on that name. Reading cases put raw bytes on disk and check the
 * records, while saving cases fill the list with anfuegen and check the bytes, so a mistake made
 * alike in both directions cannot cancel itself out. One test then runs both directions as a round
 * trip. Failures arrive as EInOutError, and both code and message are compared.
 */
#include "commands/Pumoliste_U.h"
#include "tests/support/FileTestSupport.h"
#include "tests/support/RecordTestSupport.h"
#include "tests/support/TempDirTest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The three differ in code, value and colour, so a lost or swapped record shows up in the
// comparisons.
constexpr tbefehl kOld1 { 1, 10, clRed, true };
constexpr tbefehl kOld2 { 4, 45, clLime, false };
constexpr tbefehl kOld3 { 7, -30, clNavy, true };

// vw 100 in clRed with the pen down, as the file format's own example gives it.
const Bytes kVw100RedDown
    = { 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x00, 0x00, 0x59, 0x40, 0xFF, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00 };

using CommandFile = TempDirTest;

TEST_F(CommandFile, ReadingFilesOfEachShape)
{
    const Bytes two = concat({ recordImage(3, 90, clBlue, 1), recordImage(1, 25.5, clAqua, 0) });
    struct Case
    {
        const char* name;
        std::string path;
        std::optional<Bytes> content; // nothing: the path is not created
        bool vorhanden;
        // Records in the list after oeffnen, counted even when it throws: complete records in
        // front of the fault are kept. The 50-byte file holds 2 * 24 + 2 bytes, so two records are
        // appended before code 100 is raised, while 23 bytes do not make up even one.
        std::size_t appended;
        int code; // 0: oeffnen succeeds
        const char* message;
    };
    const std::string nested = dir.file("missing-folder/x.pmo");
    // The order matters: "a file used as folder" needs the two.pmo that the 48-byte case wrote.
    // Without it that path would merely lie in a missing folder, which yields the same code 3, and
    // the case would pass without testing anything new.
    const std::vector<Case> cases = {
        { "0 bytes", dir.file("empty.pmo"), Bytes {}, true, 0, 0, "" },
        { "48 bytes", dir.file("two.pmo"), two, true, 2, 0, "" },
        { "50 bytes", dir.file("fifty.pmo"), concat({ two, Bytes { 0x01, 0x02 } }), false, 2, 100,
          "Versuch hinter dem Dateiende zu lesen" },
        { "23 bytes", dir.file("short.pmo"), Bytes(23, 0x01), false, 0, 100,
          "Versuch hinter dem Dateiende zu lesen" },
        { "missing file", dir.file("nothing.pmo"), std::nullopt, false, 0, 2,
          "Datei nicht gefunden" },
        { "missing folder", nested, std::nullopt, false, 0, 3, "Ungültiger Dateiname" },
        { "a file used as folder", dir.file("two.pmo/x.pmo"), std::nullopt, false, 0, 3,
          "Ungültiger Dateiname" },
        { "empty name", "", std::nullopt, false, 0, 3, "Ungültiger Dateiname" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.content) {
            ASSERT_TRUE(writeBytes(c.path, *c.content));
        }
        tpumoliste liste;
        liste.dateiname = c.path;
        EXPECT_EQ(c.vorhanden, liste.vorhanden());
        EXPECT_EQ(0u, liste.count()) << "vorhanden touched the list";
        try {
            liste.oeffnen();
            // Reached only when nothing was thrown, so a case that expects an error fails here.
            // The reverse, an error where code is 0, fails in the catch block.
            EXPECT_EQ(0, c.code) << "oeffnen did not fail";
        } catch (const EInOutError& e) {
            EXPECT_EQ(c.code, e.ErrorCode);
            EXPECT_STREQ(c.message, e.what());
        }
        ASSERT_EQ(c.appended, liste.count());
        if (c.appended == 2) {
            expectSameRecord({ 3, 90, clBlue, true }, liste.record(0));
            expectSameRecord({ 1, 25.5, clAqua, false }, liste.record(1));
        }
        // Holds after failed reads as well as after successful ones.
        EXPECT_TRUE(liste.startpos());
    }
}

// A folder exists under the name, yet vorhanden must deny it. The message has no wording of its
// own for this code and just carries the number.
TEST_F(CommandFile, AFolderIsNoCommandFile)
{
    tpumoliste liste;
    liste.dateiname = dir.path();
    EXPECT_FALSE(liste.vorhanden());
    expectFileError([&] { liste.oeffnen(); }, 21, "E/A-Fehler 21");
}

TEST_F(CommandFile, OeffnenAppendsBehindTheRecordsAlreadyThere)
{
    const std::string path = dir.file("two.pmo");
    ASSERT_TRUE(writeBytes(
        path, concat({ recordImage(2, 5, clPurple, 1), recordImage(8, 12, clTeal, 0) })));
    tpumoliste liste;
    for (const tbefehl& r : { kOld1, kOld2, kOld3 })
        liste.anfuegen(r);
    liste.dateiname = path;

    liste.oeffnen();

    ASSERT_EQ(5u, liste.count());
    expectSameRecord(kOld1, liste.record(0));
    expectSameRecord(kOld2, liste.record(1));
    expectSameRecord(kOld3, liste.record(2));
    expectSameRecord({ 2, 5, clPurple, true }, liste.record(3));
    expectSameRecord({ 8, 12, clTeal, false }, liste.record(4));
}

// Uses the fixed example bytes instead of recordImage, so a wrong layout in that helper could not
// hide the same mistake in the reader.
TEST_F(CommandFile, ReadsTheExampleRecord)
{
    const std::string path = dir.file("vw.pmo");
    ASSERT_TRUE(writeBytes(path, kVw100RedDown));
    tpumoliste liste;
    liste.dateiname = path;
    liste.oeffnen();
    ASSERT_EQ(1u, liste.count());
    expectSameRecord({ 1, 100, clRed, true }, liste.record(0));
}

TEST_F(CommandFile, WritesTheExampleRecord)
{
    tpumoliste liste;
    liste.anfuegen({ 1, 100, clRed, true });
    liste.dateiname = dir.file("vw.pmo");
    liste.speichern();
    // readBytes gives an optional, and an empty one never equals a Bytes value, so an unreadable
    // file fails here too.
    EXPECT_EQ(kVw100RedDown, readBytes(liste.dateiname));
    EXPECT_EQ(1u, liste.count());
}

// Reading does not validate fields: padding bytes are ignored, any of the non-zero stift bytes
// used here counts as true, and codes such as 0 and 200 or a colour with its top byte set come
// through as stored.
TEST_F(CommandFile, AcceptsOddFieldsUnchanged)
{
    struct Case
    {
        const char* name;
        Bytes image;
        tbefehl expected;
    };
    const std::vector<Case> cases = {
        { "padding garbage", recordImage(1, 50, clRed, 1, 0xA5), { 1, 50, clRed, true } },
        { "stift 0xFF", recordImage(3, 90, clBlue, 0xFF), { 3, 90, clBlue, true } },
        { "stift 0x80 with padding 0xFF",
          recordImage(4, 1, clWhite, 0x80, 0xFF),
          { 4, 1, clWhite, true } },
        { "code 0", recordImage(0, 7, clGreen, 0), { 0, 7, clGreen, false } },
        { "code 200", recordImage(200, -7, 0xFF123456, 1), { 200, -7, 0xFF123456, true } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file("odd.pmo");
        ASSERT_TRUE(writeBytes(path, c.image));
        tpumoliste liste;
        liste.dateiname = path;
        EXPECT_TRUE(liste.vorhanden());
        liste.oeffnen();
        ASSERT_EQ(1u, liste.count());
        expectSameRecord(c.expected, liste.record(0));
    }
}

TEST_F(CommandFile, SaveClearOpenGivesTheSameRecords)
{
    // Holds values that a plain == would misjudge, since NaN is unequal to itself and -0.0 equals
    // 0.0, along with infinity, the smallest denormal and both ends of the 8-bit code range.
    const std::vector<tbefehl> records = {
        { 1, 100, clRed, true },
        { 2, -0.0, clBlack, false },
        { 3, 1e308, clWhite, true },
        { 4, std::numeric_limits<double>::infinity(), clGray, false },
        { 5, std::numeric_limits<double>::quiet_NaN(), clOlive, true },
        { 6, std::numeric_limits<double>::denorm_min(), 0xFF000000, true },
        { 0, 0.1, clSilver, false },
        { 255, -1000, clFuchsia, true },
    };
    tpumoliste liste;
    for (const tbefehl& r : records)
        liste.anfuegen(r);
    liste.dateiname = dir.file("round.pmo");

    liste.speichern();
    // oeffnen appends, so without emptying the list the count would be 16 instead of 8. The file
    // name survives loeschen, as the next two calls rely on it.
    liste.loeschen();
    ASSERT_TRUE(liste.vorhanden());
    liste.oeffnen();

    ASSERT_EQ(records.size(), liste.count());
    for (std::size_t i = 0; i < records.size(); ++i) {
        SCOPED_TRACE(i);
        expectSameRecord(records[i], liste.record(i));
    }
}

TEST_F(CommandFile, WritesTwentyFourBytesPerRecordWithZeroPadding)
{
    // 100000 records span several of the blocks in which the file is written and read.
    for (const std::size_t n :
         { std::size_t { 0 }, std::size_t { 1 }, std::size_t { 3 }, std::size_t { 100000 } }) {
        SCOPED_TRACE(std::to_string(n) + " records");
        tpumoliste liste;
        std::vector<tbefehl> records;
        for (std::size_t i = 0; i < n; ++i) {
            // Varies all fields with i: i = 1 gives code 2, value 1/3, colour 0x3779B1 and stift
            // true; every third record, starting with 0, has stift false.
            const tbefehl r { static_cast<std::uint8_t>(1 + i % 8), static_cast<double>(i) / 3,
                              static_cast<TColor>(i * 2654435761u) & 0xFFFFFF, i % 3 != 0 };
            records.push_back(r);
            liste.anfuegen(r);
        }
        liste.dateiname = dir.file("n.pmo");
        // An older, longer file is replaced, not partly overwritten.
        ASSERT_TRUE(writeBytes(liste.dateiname, Bytes(24 * 5 + 7, 0xEE)));

        liste.speichern();

        const std::optional<Bytes> bytes = readBytes(liste.dateiname);
        ASSERT_TRUE(bytes);
        // Must stop the test on a mismatch, because the loop below reads 24 bytes at offset 24 * i
        // without a bounds check. For n = 0 an empty file is expected.
        ASSERT_EQ(24 * n, bytes->size());
        for (std::size_t i = 0; i < n; ++i) {
            const Bytes expected = recordImage(records[i]);
            if (!std::equal(expected.begin(), expected.end(), bytes->begin() + 24 * i)) {
                ADD_FAILURE() << "record " << i << " differs";
                // One report is enough; a shifted file would otherwise produce up to 100000
                // failures.
                break;
            }
        }
        // The saved file must be alone in the folder, so a temporary file left by the save would
        // show.
        EXPECT_EQ(std::set<std::string> { "n.pmo" }, folderEntries(dir.path()));
    }
}

TEST_F(CommandFile, SavingKeepsTheModeOfAnExistingFileAndGivesNewFilesTheUmask)
{
    tpumoliste liste;
    liste.anfuegen(kOld1);

    liste.dateiname = dir.file("old.pmo");
    ASSERT_TRUE(writeBytes(liste.dateiname, Bytes {}));
    ASSERT_EQ(0, ::chmod(liste.dateiname.c_str(), 0640));
    liste.speichern();
    struct stat st = {};
    ASSERT_EQ(0, ::stat(liste.dateiname.c_str(), &st));
    EXPECT_EQ(0640u, st.st_mode & 07777);

    // New files are expected at 0666 & ~027 = 0640. The umask belongs to the whole process, so it
    // is put back before the next ASSERT, which could leave the test early.
    const mode_t previous = ::umask(027);
    liste.dateiname = dir.file("new.pmo");
    liste.speichern();
    ::umask(previous);
    ASSERT_EQ(0, ::stat(liste.dateiname.c_str(), &st));
    EXPECT_EQ(0640u, st.st_mode & 07777);
}

TEST_F(CommandFile, SavingThroughASymbolicLinkReplacesTheFileItNames)
{
    ASSERT_EQ(0, ::mkdir(dir.file("real").c_str(), 0700));
    ASSERT_EQ(0, ::mkdir(dir.file("links").c_str(), 0700));
    const std::string real = dir.file("real/drawing.pmo");
    ASSERT_TRUE(writeBytes(real, concat({ recordImage(kOld1), recordImage(kOld2) })));
    // A relative link, resolved against the folder of the link.
    ASSERT_EQ(0, ::symlink("../real/drawing.pmo", dir.file("links/drawing.pmo").c_str()));

    tpumoliste liste;
    liste.anfuegen(kOld3);
    liste.dateiname = dir.file("links/drawing.pmo");
    liste.speichern();

    struct stat st = {};
    // lstat looks at the link itself; stat would follow it and could not tell a kept link from a
    // file put in its place.
    ASSERT_EQ(0, ::lstat(liste.dateiname.c_str(), &st));
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link was replaced by a file";
    EXPECT_EQ(recordImage(kOld3), readBytes(real));
    // Both folders are checked, since a leftover could lie beside the file or beside the link.
    EXPECT_EQ(std::set<std::string> { "drawing.pmo" }, folderEntries(dir.file("real")));
    EXPECT_EQ(std::set<std::string> { "drawing.pmo" }, folderEntries(dir.file("links")));
}

// The link's target does not exist yet, so a save that resolves names only through existing files
// would fail here.
TEST_F(CommandFile, SavingThroughADanglingLinkCreatesTheFileItNames)
{
    ASSERT_EQ(0, ::symlink("target.pmo", dir.file("link.pmo").c_str()));
    tpumoliste liste;
    liste.anfuegen(kOld2);
    liste.dateiname = dir.file("link.pmo");
    liste.speichern();
    EXPECT_EQ(recordImage(kOld2), readBytes(dir.file("target.pmo")));
    EXPECT_EQ((std::set<std::string> { "link.pmo", "target.pmo" }), folderEntries(dir.path()));
}

TEST_F(CommandFile, SavingIntoAMissingFolderFails)
{
    tpumoliste liste;
    liste.anfuegen(kOld1);
    liste.dateiname = dir.file("gone/x.pmo");
    expectFileError([&] { liste.speichern(); }, 3, "Ungültiger Dateiname");
    // The failed save must not create the missing folder, and the list keeps its record.
    EXPECT_TRUE(folderEntries(dir.path()).empty());
    EXPECT_EQ(1u, liste.count());
}

} // namespace
