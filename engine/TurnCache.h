#pragma once

#include "platform/HugePageAllocator.h"
#include "platform/StdGaps.h"
#include "turtle/Pumo_U.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

// Cosine and sine of every turn of a replay, from a small cache keyed by the angle's exact bits.
// A replay that runs the same turns again can also keep them on a tape, in the order of the
// turns: a turn whose angle is not in the cache takes the tape's entry at the caller's position
// if it was made for exactly the same angle (checked inline: a drawing whose angles never repeat
// takes every turn from there); else it computes the value and, while taping, rewrites the
// entry. So a turn costs the same however many different angles a drawing has, and an angle of
// any size is reduced once.
//
// Invariants: a cache slot and a tape entry hand out only the value computed for their own
// angle's bits (sinCosOf of it); a slot shared by two angles holds the one last computed.
class TurnCache
{
public:
    using SinCos = turtle_detail::SinCos;

    // Turns from now on are taped until stopTape.
    void startTape() { taping_ = true; }
    // Drops the entries from `position` on: the turns after the last one taken.
    void stopTape(std::size_t position);

    // Cosine and sine of w degrees, identical to sinCosOf(w); while taping, the tape position
    // moves on by one. Handed out by reference to the kept entry: copying the pair through a
    // return value made every turn wait for a store to reach a wider load.
    const SinCos& sinCos(double w, std::size_t& tapePosition)
    {
        const auto bits = zoz::bit_cast<std::uint64_t>(w);
        const Entry& entry = cache_[slotOf(bits)];
        const std::size_t position = tapePosition;
        tapePosition += static_cast<std::size_t>(taping_);
        if (entry.bits == bits) [[likely]] {
            return entry.value;
        }
        // A drawing whose angles do not repeat finds them on the tape, in order.
        if (position < tape_.size() && tape_[position].bits == bits)
            return tape_[position].value;
        return uncached(w, position);
    }

    // The cache slot of an angle's bits; tests use it to find angles that share one.
    static std::size_t slotOf(std::uint64_t bits)
    {
        // Fibonacci hashing spreads the few distinct angles of a drawing (and their negatives).
        return (bits * 0x9E3779B97F4A7C15u) >> (64 - kCacheBits);
    }

private:
    struct Entry
    {
        std::uint64_t bits = 0; // the angle 0.0, whose cosine and sine are exactly 1 and 0
        SinCos value { 1, 0 };
    };

    const SinCos& uncached(double w, std::size_t tapePosition);

    // 4096 slots: the few hundred distinct angles of a drawing, and their negatives, seldom share
    // one, and a turn that misses goes to the tape, which lies far away in memory.
    static constexpr int kCacheBits = 12;
    static constexpr int kCacheSize = 1 << kCacheBits;
    Entry cache_[kCacheSize];

    std::vector<Entry, HugePageAllocator<Entry>> tape_;
    bool taping_ = false;
};
