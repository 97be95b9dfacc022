/*
 * Checks a store that keeps its records in fixed-size blocks, and the list's cursor, at the sizes
 * where a block border could lose, repeat or reorder a record. Test records carry their own index
 * as wert, so the expected content follows from the length alone. The store tests build that
 * content by pushing and popping, by copying or by filling runs in place, then pass it to one
 * shared check that reads it both by index and by blocks.
 */
#include "commands/CommandStore.h"
#include "commands/Pumoliste_U.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

tbefehl numbered(std::size_t i)
{
    return { static_cast<std::uint8_t>(i % 9), static_cast<double>(i), static_cast<TColor>(i),
             i % 2 == 0 };
}

void expectRecords(const CommandStore& store, std::size_t n)
{
    ASSERT_EQ(store.size(), n);
    for (std::size_t i = 0; i < n; ++i) {
        ASSERT_EQ(store[i].wert, static_cast<double>(i)) << i;
    }
    std::size_t seen = 0;
    store.forEachBlock([&seen](const tbefehl* records, std::size_t count) {
        for (std::size_t k = 0; k < count; ++k) {
            // A failed ASSERT leaves only this lambda, before seen is advanced, so the final count
            // is then wrong as well.
            ASSERT_EQ(records[k].wert, static_cast<double>(seen + k));
        }
        seen += count;
    });
    EXPECT_EQ(seen, n);
}

TEST(CommandStore, GrowsShrinksAndCopiesAcrossBlockBorders)
{
    constexpr std::size_t kBlock = CommandStore::kBlockSize;
    const std::size_t sizes[] = { 0, 1, kBlock - 1, kBlock, kBlock + 1, 3 * kBlock + 7 };
    for (const std::size_t n : sizes) {
        SCOPED_TRACE(n);
        CommandStore store;
        for (std::size_t i = 0; i < n + kBlock + 3; ++i) {
            store.push_back(numbered(i));
        }
        // Undo down to n across at least one block border, then grow again.
        for (std::size_t i = 0; i < kBlock + 3; ++i) {
            store.pop_back();
        }
        expectRecords(store, n);
        store.push_back(numbered(n));
        expectRecords(store, n + 1);
        store.pop_back();

        const CommandStore copy = store;
        expectRecords(copy, n);
        CommandStore assigned;
        // A record already present shows whether assignment replaces the old content or adds to
        // it.
        assigned.push_back(numbered(99));
        assigned = copy;
        expectRecords(assigned, n);

        // Emptying the source must leave the copy whole, which would fail if the two shared their
        // blocks.
        store.clear();
        expectRecords(store, 0);
        expectRecords(copy, n);
    }
}

TEST(CommandStore, RunsAppendedInPlaceContinueTheRecordsAcrossBlockBorders)
{
    constexpr std::size_t kBlock = CommandStore::kBlockSize;
    // Starting empty, mid-block and on a border; appending nothing, less than a block, and
    // more than one whole region of blocks.
    const std::size_t starts[] = { 0, 5, kBlock };
    const std::size_t counts[]
        = { 0, 1, kBlock - 5, kBlock + 1, CommandStore::kBlocksPerRegion * kBlock + 3 };
    for (const std::size_t start : starts) {
        for (const std::size_t count : counts) {
            SCOPED_TRACE(std::to_string(start) + " + " + std::to_string(count));
            CommandStore store;
            for (std::size_t i = 0; i < start; ++i) {
                store.push_back(numbered(i));
            }
            std::size_t next = start;
            std::size_t runs = 0;
            store.appendRuns(count, [&next, &runs](tbefehl* records, std::size_t n) {
                ASSERT_GT(n, 0u);
                ++runs;
                for (std::size_t k = 0; k < n; ++k) {
                    records[k] = numbered(next++);
                }
            });
            expectRecords(store, start + count);
            // A run never crosses a block border, and no run is shorter than it has to be.
            const std::size_t firstRun = std::min(count, kBlock - start % kBlock);
            // The first run fills up the started block and the rest is rounded up to whole blocks.
            // Starting at 5 with kBlock + 1 records, the first run takes kBlock - 5 and the other
            // 6 need one more, so 2 runs.
            const std::size_t expectedRuns
                = count == 0 ? 0 : 1 + (count - firstRun + kBlock - 1) / kBlock;
            EXPECT_EQ(runs, expectedRuns);
        }
    }
}

TEST(CommandStore, ListCursorWalksAcrossBlocks)
{
    tpumoliste liste;
    const std::size_t n = CommandStore::kBlockSize + 2;
    for (std::size_t i = 0; i < n; ++i) {
        liste.anfuegen(numbered(i));
    }
    tbefehl b {};
    std::size_t handedOut = 0;
    liste.startsetzen();
    // startpos is true before the first record and again after the last, so it can only be tested
    // once a record has been handed out.
    do {
        liste.ausgeben(b);
        ASSERT_EQ(b.wert, static_cast<double>(handedOut));
        ++handedOut;
    } while (!liste.startpos());
    EXPECT_EQ(handedOut, n);
    liste.entnehmen(b);
    EXPECT_EQ(b.wert, static_cast<double>(n - 1));
    EXPECT_EQ(liste.count(), n - 1);
}

} // namespace
