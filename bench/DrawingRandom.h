#pragma once

#include <cstddef>
#include <cstdint>

// The pseudo-random numbers of the benchmark drawings, the same on every compiler and standard
// library: the standard's engines are specified to the bit, but its distributions are not, so
// a drawing made with them (and the picture test that keeps its checksum) would differ between
// libstdc++ and libc++. SplitMix64 for the bits, and a bounded integer by multiplying and
// rejecting the few values that would favour the low end.
class DrawingRandom
{
public:
    explicit DrawingRandom(std::uint64_t seed)
        : state_(seed)
    {
    }

    std::uint64_t next()
    {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15u);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
        return z ^ (z >> 31);
    }

    // Uniform in 0 .. n - 1; 0 < n < 2^32. Plain 64-bit arithmetic, so 32-bit targets make the
    // same drawings.
    std::uint32_t below(std::uint32_t n)
    {
        // Low products below 2^32 mod n would make some results one more likely.
        const std::uint32_t threshold = (0u - n) % n;
        for (;;) {
            const std::uint64_t product = (next() >> 32) * n;
            if (static_cast<std::uint32_t>(product) >= threshold)
                return static_cast<std::uint32_t>(product >> 32);
        }
    }

    // Uniform in lo .. hi, both included; lo <= hi.
    int between(int lo, int hi)
    {
        const auto span = static_cast<std::uint32_t>(static_cast<std::int64_t>(hi) - lo + 1);
        return static_cast<int>(lo + static_cast<std::int64_t>(below(span)));
    }
    // Uniform in 0 .. size - 1; 0 < size < 2^32.
    std::size_t index(std::size_t size) { return below(static_cast<std::uint32_t>(size)); }

    // Uniform in [0, 1), every multiple of 2^-53.
    double unit() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }

private:
    std::uint64_t state_;
};
