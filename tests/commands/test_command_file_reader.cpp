// Reading a command file block by block without keeping it: every record comes out once, in
// order, decoded as the list's own reading decodes it, and the faults are the list's.

#include "files/CommandFileReader.h"
#include "commands/Pumoliste_U.h"
#include "tests/support/FileTestSupport.h"
#include "tests/support/PipeWriter.h"
#include "tests/support/RecordTestSupport.h"
#include "tests/support/TempDirTest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace {

// Record i of the test drawings: codes of every kind, odd values, pen bytes other than 1, and
// padding full of junk that reading must ignore.
struct Image
{
    // Kept as the raw stored fields, so a test can put values into a file that a tbefehl cannot
    // hold, such as a pen byte of 0x80.
    std::uint8_t code;
    double value;
    std::uint32_t colour;
    std::uint8_t penByte;
};

// The fields cycle with different lengths (10, 5, 3 and 4), so neighbouring records differ in
// several fields at once, and the colour grows with i. Record 14, for example, gets code 0, value
// 0.125 + 2 = 2.125, colour 0x000E1C2A and pen byte 0xFF.
Image imageNumber(std::size_t i)
{
    constexpr std::uint8_t kCodes[] = { 1, 4, 2, 5, 0, 3, 7, 200, 6, 8 };
    constexpr double kValues[]
        = { 10, -0.0, 2.5e300, std::numeric_limits<double>::quiet_NaN(), 0.125 };
    constexpr std::uint8_t kPens[] = { 1, 0, 0xFF, 0x80 };
    return Image { kCodes[i % 10], kValues[i % 5] + static_cast<double>(i % 3),
                   static_cast<std::uint32_t>(0x00010203u * i), kPens[i % 4] };
}

// The extra bytes stand for a record cut short, so callers keep them below the size of one record.
// The same index gives the same image whatever the file's length, so a longer file starts with the
// shorter one's records.
Bytes fileOf(std::size_t records, std::size_t extraBytes)
{
    Bytes bytes;
    for (std::size_t i = 0; i < records; ++i) {
        const Image r = imageNumber(i);
        const Bytes one = recordImage(r.code, r.value, r.colour, r.penByte, 0xA5);
        bytes.insert(bytes.end(), one.begin(), one.end());
    }
    bytes.insert(bytes.end(), extraBytes, 0x5A);
    return bytes;
}

// What the record images above stand for, by the file format's own rules.
tbefehl expectedRecord(std::size_t i)
{
    const Image r = imageNumber(i);
    // Any pen byte but 0 counts as pen down, so 0x80 and 0xFF give true just as 1 does.
    return tbefehl { r.code, r.value, r.colour, r.penByte != 0 };
}

struct Handed
{
    std::vector<tbefehl> records;
    std::vector<std::size_t> pieces;
    int code = 0; // 0: no fault
};

// Records handed out before a fault stay in the result next to its code, so a test can check both.
// An exception of another type is not caught here and fails the test.
Handed readAll(CommandFileReader& reader)
{
    Handed handed;
    try {
        reader.read([&handed](const tbefehl* records, std::size_t n) {
            handed.records.insert(handed.records.end(), records, records + n);
            handed.pieces.push_back(n);
        });
    } catch (const EInOutError& e) {
        handed.code = e.ErrorCode;
    }
    return handed;
}

using CommandFileReaderTest = TempDirTest;

TEST_F(CommandFileReaderTest, HandsOutEveryRecordOnceInPiecesOfItsBlock)
{
    struct Case
    {
        const char* name;
        std::size_t records;
        std::size_t extraBytes;
        bool pipe;
        std::size_t blockRecords;
        std::vector<std::size_t> pieces; // for a file; a pipe may hand out smaller ones
        int code;
    };
    // The record count covers whole records only. Nine records and 7 bytes in blocks of 4 must
    // come out as 4, 4 and 1 and only then raise code 100: a cut-off end does not cost the records
    // before it.
    const std::vector<Case> cases = {
        { "empty file", 0, 0, false, 4, {}, 0 },
        { "one record", 1, 0, false, 4, { 1 }, 0 },
        { "exactly one block", 4, 0, false, 4, { 4 }, 0 },
        { "one block and one", 5, 0, false, 4, { 4, 1 }, 0 },
        { "blocks of one record", 3, 0, false, 1, { 1, 1, 1 }, 0 },
        { "the usual block, twice and a bit",
          2 * kStreamedBlockRecords + 3,
          0,
          false,
          kStreamedBlockRecords,
          { kStreamedBlockRecords, kStreamedBlockRecords, 3 },
          0 },
        { "a short last record", 9, 7, false, 4, { 4, 4, 1 }, 100 },
        { "a short last record on a block's border", 8, 23, false, 4, { 4, 4 }, 100 },
        { "an empty pipe", 0, 0, true, 4, {}, 0 },
        { "a pipe of several blocks", 11, 0, true, 4, {}, 0 },
        { "a pipe ending inside a record", 6, 5, true, 4, {}, 100 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes content = fileOf(c.records, c.extraBytes);
        const std::string file = dir.file("drawing.pmo");
        ASSERT_TRUE(writeBytes(file, content));
        const PipeWriter pipe(content);
        ASSERT_TRUE(pipe.valid());
        CommandFileReader reader(c.pipe ? pipe.path() : file, c.blockRecords);
        const Handed handed = readAll(reader);

        EXPECT_EQ(c.code, handed.code);
        // Stops here on a wrong count, because the loop below indexes the records handed out.
        ASSERT_EQ(c.records, handed.records.size());
        for (std::size_t i = 0; i < c.records; ++i) {
            SCOPED_TRACE(i);
            expectSameRecord(expectedRecord(i), handed.records[i]);
        }
        // A read from a pipe may return fewer bytes than asked for, so the exact split is fixed
        // for files only; for pipes just the bounds below hold.
        if (!c.pipe) {
            EXPECT_EQ(c.pieces, handed.pieces);
        }
        for (const std::size_t n : handed.pieces) {
            // The callback is not called with nothing to hand out; an empty file gives no call at
            // all.
            EXPECT_GT(n, 0u);
            EXPECT_LE(n, c.blockRecords);
        }
    }
}

TEST_F(CommandFileReaderTest, DecodesAsTheListReadsTheSameFile)
{
    const std::string path = dir.file("drawing.pmo");
    // With blocks of 8, 37 records make four full blocks and a rest of 5, so the comparison
    // crosses block borders and ends in a partial block.
    ASSERT_TRUE(writeBytes(path, fileOf(37, 0)));
    tpumoliste liste;
    liste.dateiname = path;
    ASSERT_NO_THROW(liste.oeffnen());
    CommandFileReader reader(path, 8);
    const Handed handed = readAll(reader);
    ASSERT_EQ(liste.count(), handed.records.size());
    for (std::size_t i = 0; i < liste.count(); ++i) {
        SCOPED_TRACE(i);
        expectSameRecord(liste.record(i), handed.records[i]);
    }
}

TEST_F(CommandFileReaderTest, AFileIsReadFromItsStartEachTime)
{
    const std::string path = dir.file("drawing.pmo");
    ASSERT_TRUE(writeBytes(path, fileOf(10, 0)));
    CommandFileReader reader(path, 4);
    EXPECT_TRUE(reader.rereadable());
    const Handed first = readAll(reader);
    // A file that changed in between is read as it is now.
    ASSERT_TRUE(writeBytes(path, fileOf(13, 0)));
    // The same reader object is used again: a position or length kept from the first pass would
    // show here as missing records.
    const Handed second = readAll(reader);
    EXPECT_EQ(10u, first.records.size());
    ASSERT_EQ(13u, second.records.size());
    // Index 12 lies beyond the old end, while records 0 to 9 are the same in both versions and
    // could not tell old content from new.
    expectSameRecord(expectedRecord(12), second.records[12]);

    const PipeWriter pipe(fileOf(2, 0));
    ASSERT_TRUE(pipe.valid());
    // Bytes taken from a pipe are gone, so a second pass could not start at the beginning.
    EXPECT_FALSE(CommandFileReader(pipe.path()).rereadable());
}

TEST_F(CommandFileReaderTest, OpeningFailsAsTheListsOpening)
{
    ASSERT_EQ(0, ::mkdir(dir.file("folder").c_str(), 0755));
    for (const std::string& path :
         { dir.file("missing.pmo"), dir.file("folder"), dir.file("no/such/folder.pmo") }) {
        SCOPED_TRACE(path);
        tpumoliste liste;
        liste.dateiname = path;
        int expected = 0;
        try {
            liste.oeffnen();
        } catch (const EInOutError& e) {
            expected = e.ErrorCode;
        }
        // The list's own error is the yardstick instead of a fixed number, so it must really have
        // failed; a 0 here would leave nothing to compare with.
        ASSERT_NE(0, expected);
        try {
            // The fault has to come from the constructor, before any read. If it opened the path,
            // no exception would reach the check below, hence the explicit failure.
            CommandFileReader reader(path);
            ADD_FAILURE() << "opened";
        } catch (const EInOutError& e) {
            EXPECT_EQ(expected, e.ErrorCode);
        }
    }
}

} // namespace
