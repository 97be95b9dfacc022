// A million records of the worst values a command file can hold: the program must read, replay
// and list them without a hang, an overflow or a sanitizer report.

#include "commands/Pumoliste_U.h"
#include "engine/Redraw.h"
#include "commands/TableRow.h"
#include "platform/StdGaps.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

namespace {

// At 24 bytes a record the file is 24 MB. The last index, 999999, gives code 63 (999999 % 256) and
// value 0 of kValues (999999 % 9).
constexpr std::size_t kRecords = 1'000'000;

// Nine values and 256 codes share no factor, so every code meets every value within 9 * 256 = 2304
// records. Adding or removing a value changes that cycle.
constexpr std::array<double, 9> kValues = {
    1e308,
    -1e308,
    std::numeric_limits<double>::infinity(),
    -std::numeric_limits<double>::infinity(),
    std::numeric_limits<double>::quiet_NaN(),
    -std::numeric_limits<double>::quiet_NaN(),
    std::numeric_limits<double>::denorm_min(),
    90,
    1e15,
};

// The 24-byte image of record i, built byte by byte.
std::array<unsigned char, 24> recordImage(std::size_t i)
{
    std::array<unsigned char, 24> image {};
    image[0] = static_cast<unsigned char>(i % 256); // codes 0 ... 255
    // The bit pattern is copied, not converted, so the sign of a NaN or of an infinity reaches the
    // file unchanged.
    const auto bits = zoz::bit_cast<std::uint64_t>(kValues[i % kValues.size()]);
    for (int k = 0; k < 8; ++k) {
        // Shifting writes the lowest byte first whatever the byte order of the machine.
        image[8 + k] = static_cast<unsigned char>(bits >> (8 * k));
    }
    // The top byte carries the record index, which the test reads back with farbe >> 24. Record
    // 999999 gets 0x3FA0B0C0.
    const std::uint32_t colour = 0x00A0B0C0u | (static_cast<std::uint32_t>(i % 256) << 24);
    for (int k = 0; k < 4; ++k) {
        image[16 + k] = static_cast<unsigned char>(colour >> (8 * k));
    }
    image[20] = static_cast<unsigned char>(i % 3); // 0, 1 and 2: 2 is pen down as well
    image[23] = 0xEE; // padding garbage
    return image;
}

class ExtremeValues : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp writes the chosen name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char folder[] = "/tmp/zoz-extreme-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        folder_ = folder;
        file_ = folder_ + "/extrem.pmo";
        std::ofstream out(file_, std::ios::binary);
        for (std::size_t i = 0; i < kRecords; ++i) {
            const auto image = recordImage(i);
            out.write(reinterpret_cast<const char*>(image.data()), image.size());
        }
        ASSERT_TRUE(out.good());
    }

    // The file goes first because rmdir removes only an empty folder.
    void TearDown() override
    {
        std::remove(file_.c_str());
        rmdir(folder_.c_str());
    }

    std::string folder_;
    std::string file_;
};

TEST_F(ExtremeValues, MillionRecordsReadReplayAndList)
{
    tpumoliste liste;
    setUpPicture(liste, kPictureWidth, kPictureHeight, clBlack, clWhite);
    liste.dateiname = file_;
    ASSERT_TRUE(liste.vorhanden());
    liste.oeffnen();
    ASSERT_EQ(liste.count(), kRecords);

    const tbefehl& last = liste.record(kRecords - 1);
    EXPECT_EQ(last.befehl, (kRecords - 1) % 256);
    EXPECT_EQ(last.farbe >> 24, (kRecords - 1) % 256);

    const std::array<std::array<double, 3>, 4> views
        = { { { 0, 0, 0 }, { 30, 20, 10 }, { -180, 90, 45 }, { 1, 2, 3 } } };
    for (const auto& angles : views) {
        // A new view for each round keeps the turns of one set of angles out of the next.
        tpumo view;
        redraw(view, liste, angles[0], angles[1], angles[2]);
        EXPECT_EQ(liste.Width(), 378);
        EXPECT_EQ(liste.Height(), 436);
        EXPECT_TRUE(liste.startpos());
    }

    // These records hold 1e308, -1e308, a NaN and, as the last, 1e308 again.
    for (const std::size_t i :
         { std::size_t { 0 }, std::size_t { 1 }, std::size_t { 4 }, kRecords - 1 }) {
        // Rows count from 1 and records from 0, hence i + 1.
        const TableRow row = tableRow(i + 1, liste.record(i), ',');
        EXPECT_FALSE(row.befehl.empty());
        EXPECT_FALSE(row.farbe.empty());
    }
    EXPECT_EQ(tableRow(kRecords, last, ',').nummer, "1000000");
}

} // namespace
