// Reading under failing allocations, and a file that shrinks while it is read. The operator new
// of this test program can be told to fail, or to run a step, at its n-th large allocation: the
// blocks of the command list are such allocations, so the failure strikes in the middle of a
// file at a known record.

#include "commands/Pumoliste_U.h"
#include "tests/support/FileTestSupport.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <new>
#include <string>

#include <unistd.h>

namespace {

// Allocations of at least this size count; the list's blocks of 4096 records are far above it.
constexpr std::size_t kLargeAllocation = 64 * 1024;

struct LargeAllocationTrap
{
    long remaining = -1; // large allocations still allowed; -1: no trap
    std::function<void()> action; // runs instead of failing when set
};

LargeAllocationTrap& trap()
{
    static LargeAllocationTrap instance;
    return instance;
}

// Counts down and reports whether this allocation is the one that is to fail.
bool trapped(std::size_t size)
{
    LargeAllocationTrap& t = trap();
    if (size < kLargeAllocation || t.remaining < 0)
        return false;
    if (t.remaining-- > 0)
        return false;
    if (t.action) {
        const std::function<void()> action = std::move(t.action);
        t.action = nullptr;
        action();
        return false;
    }
    return true;
}

} // namespace

void* operator new(std::size_t size)
{
    if (trapped(size))
        throw std::bad_alloc();
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

// The compiler cannot see that the operator new above is the one that pairs with these.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

namespace {

// The file image of n records, record i holding the value i.
Bytes numberedRecords(std::size_t n)
{
    Bytes all;
    all.reserve(n * 24);
    for (std::size_t i = 0; i < n; ++i) {
        const Bytes one
            = recordImage(static_cast<std::uint8_t>(1 + i % 8), static_cast<double>(i), clRed, 1);
        all.insert(all.end(), one.begin(), one.end());
    }
    return all;
}

class CommandFileAllocation : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dir.valid()); }
    void TearDown() override { trap() = LargeAllocationTrap {}; }

    TempDir dir;
};

TEST_F(CommandFileAllocation, AFailedAllocationWhileReadingIsAnErrorAndKeepsWhatWasRead)
{
    const std::string path = dir.file("x.pmo");
    ASSERT_TRUE(writeBytes(path, numberedRecords(10000)));
    tpumoliste liste;
    liste.anfuegen({ 2, -1, clBlue, false });
    liste.dateiname = path;
    ASSERT_TRUE(liste.vorhanden());

    // The read buffer, then the list's second block; its third cannot be had.
    trap().remaining = 2;
    expectFileError([&] { liste.oeffnen(); }, 203, "Zu wenig Arbeitsspeicher");
    trap() = LargeAllocationTrap {};
    // The record already there fills one place of the first block.
    ASSERT_EQ(2u * 4096u, liste.count());
    EXPECT_EQ(-1.0, liste.record(0).wert);
    EXPECT_EQ(0.0, liste.record(1).wert);
    EXPECT_EQ(8190.0, liste.record(8191).wert);
    EXPECT_TRUE(liste.startpos());
}

TEST_F(CommandFileAllocation, ARepetitionWithoutMemoryForItAllAppendsNothing)
{
    tpumoliste liste;
    for (int i = 0; i < 10; ++i)
        liste.anfuegen({ 1, static_cast<double>(i), clRed, true });
    tbefehl read {};
    liste.ausgeben(read);
    // The second and third blocks can be had, the fourth cannot.
    trap().remaining = 2;
    expectFileError([&] { liste.wiederholen(10, 1500, 1u << 20); }, 203,
                    "Zu wenig Arbeitsspeicher");
    trap() = LargeAllocationTrap {};
    ASSERT_EQ(10u, liste.count());
    EXPECT_EQ(9.0, liste.record(9).wert);
    EXPECT_TRUE(liste.startpos());
    // The list goes on growing where it ended.
    liste.wiederholen(10, 1500, 1u << 20);
    ASSERT_EQ(15010u, liste.count());
    EXPECT_EQ(9.0, liste.record(15009).wert);
}

TEST_F(CommandFileAllocation, AFileCutToARecordBorderWhileBeingReadEndsWithCode100)
{
    // More than one read block; while the records of the first are appended, the file loses
    // everything behind them, so the next read meets the end before the length said.
    const std::size_t firstBlock = 43690;
    const std::string path = dir.file("x.pmo");
    ASSERT_TRUE(writeBytes(path, numberedRecords(100000)));
    tpumoliste liste;
    liste.dateiname = path;
    ASSERT_TRUE(liste.vorhanden());

    trap().remaining = 2;
    trap().action = [&path, firstBlock] {
        ASSERT_EQ(0, ::truncate(path.c_str(), static_cast<off_t>(firstBlock * 24)));
    };
    expectFileError([&] { liste.oeffnen(); }, 100, "Versuch hinter dem Dateiende zu lesen");
    ASSERT_EQ(firstBlock, liste.count());
    EXPECT_EQ(static_cast<double>(firstBlock - 1), liste.record(firstBlock - 1).wert);
}

} // namespace
