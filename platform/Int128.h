#pragma once

#include <bit>
#include <cstdint>

// A signed 128-bit integer in two's complement with the operations the canvas's long-line and
// scaling arithmetic needs, for compilers without __int128 (those for 32-bit targets). It
// behaves as __int128 does: +, - and * wrap modulo 2^128, / and % truncate towards zero, and the
// conversion to int64_t keeps the low 64 bits. Dividing by zero is not allowed.
class Int128
{
public:
    constexpr Int128() = default;
    constexpr Int128(std::int64_t v)
        : hi_(v < 0 ? ~std::uint64_t { 0 } : 0)
        , lo_(static_cast<std::uint64_t>(v))
    {
    }

    explicit constexpr operator std::int64_t() const { return static_cast<std::int64_t>(lo_); }

    friend constexpr Int128 operator+(Int128 a, Int128 b)
    {
        const std::uint64_t lo = a.lo_ + b.lo_;
        return { a.hi_ + b.hi_ + (lo < a.lo_ ? 1 : 0), lo };
    }
    friend constexpr Int128 operator-(Int128 a) { return Int128 { ~a.hi_, ~a.lo_ } + Int128(1); }
    friend constexpr Int128 operator-(Int128 a, Int128 b) { return a + -b; }
    friend constexpr Int128 operator*(Int128 a, Int128 b)
    {
        Int128 r = wideProduct(a.lo_, b.lo_);
        r.hi_ += a.hi_ * b.lo_ + a.lo_ * b.hi_;
        return r;
    }
    friend constexpr Int128 operator/(Int128 a, Int128 b)
    {
        Int128 r;
        const Int128 q = divideMagnitudes(a.magnitude(), b.magnitude(), r);
        return a.negative() != b.negative() ? -q : q;
    }
    friend constexpr Int128 operator%(Int128 a, Int128 b)
    {
        Int128 r;
        divideMagnitudes(a.magnitude(), b.magnitude(), r);
        return a.negative() ? -r : r;
    }
    friend constexpr bool operator==(Int128 a, Int128 b) = default;
    friend constexpr bool operator<(Int128 a, Int128 b)
    {
        const auto ah = static_cast<std::int64_t>(a.hi_);
        const auto bh = static_cast<std::int64_t>(b.hi_);
        return ah != bh ? ah < bh : a.lo_ < b.lo_;
    }

private:
    constexpr Int128(std::uint64_t hi, std::uint64_t lo)
        : hi_(hi)
        , lo_(lo)
    {
    }

    constexpr bool negative() const { return (hi_ >> 63) != 0; }
    // |v| as an unsigned number; the most negative value stays 2^127, which is right unsigned.
    constexpr Int128 magnitude() const { return negative() ? -*this : *this; }

    static constexpr Int128 wideProduct(std::uint64_t a, std::uint64_t b)
    {
        const std::uint64_t a0 = a & 0xFFFFFFFFu, a1 = a >> 32;
        const std::uint64_t b0 = b & 0xFFFFFFFFu, b1 = b >> 32;
        const std::uint64_t low = a0 * b0;
        const std::uint64_t cross1 = a1 * b0, cross2 = a0 * b1;
        const std::uint64_t middle = (low >> 32) + (cross1 & 0xFFFFFFFFu) + (cross2 & 0xFFFFFFFFu);
        return { a1 * b1 + (cross1 >> 32) + (cross2 >> 32) + (middle >> 32),
                 (middle << 32) | (low & 0xFFFFFFFFu) };
    }

    // Unsigned comparison, shifts and bit access for the long division of magnitudes.
    static constexpr bool unsignedLess(Int128 a, Int128 b)
    {
        return a.hi_ != b.hi_ ? a.hi_ < b.hi_ : a.lo_ < b.lo_;
    }
    static constexpr Int128 shiftedLeftOnce(Int128 a)
    {
        return { (a.hi_ << 1) | (a.lo_ >> 63), a.lo_ << 1 };
    }
    static constexpr unsigned bitAt(Int128 a, int i)
    {
        return static_cast<unsigned>((i >= 64 ? a.hi_ >> (i - 64) : a.lo_ >> i) & 1u);
    }
    static constexpr int bitLength(Int128 a)
    {
        return a.hi_ != 0 ? 128 - std::countl_zero(a.hi_) : 64 - std::countl_zero(a.lo_);
    }

    // Binary long division from the dividend's highest set bit; the remainder stays below the
    // divisor (at most 2^127), so shifting it left by one cannot overflow unsigned 128 bits.
    static constexpr Int128 divideMagnitudes(Int128 a, Int128 b, Int128& remainder)
    {
        Int128 quotient;
        remainder = Int128();
        for (int i = bitLength(a) - 1; i >= 0; --i) {
            remainder = shiftedLeftOnce(remainder);
            remainder.lo_ |= bitAt(a, i);
            if (!unsignedLess(remainder, b)) {
                remainder = remainder - b;
                if (i >= 64)
                    quotient.hi_ |= std::uint64_t { 1 } << (i - 64);
                else
                    quotient.lo_ |= std::uint64_t { 1 } << i;
            }
        }
        return quotient;
    }

    std::uint64_t hi_ = 0;
    std::uint64_t lo_ = 0;
};
