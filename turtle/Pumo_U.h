#pragma once

#include "platform/Bitmap.h"
#include "platform/HugePageAllocator.h"
#include "turtle/Vektor.h"
#include "turtle/ViewZoom.h"

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace turtle_detail {

// The projection draws z at half scale along the 45 degree diagonal; the column uses the cosine
// and the row the sine of pi/4, which differ in their last bit (the values std::cos and std::sin
// give; a test holds them to it).
inline constexpr double kCos45 = 0x1.6a09e667f3bcdp-1;
inline constexpr double kSin45 = 0x1.6a09e667f3bccp-1;

// Far enough outside any picture that a clipped line keeps its visible direction, and small
// enough that the conversion to int is defined.
inline constexpr double kCoordinateLimit = 1073741824.0; // 2^30

// Adding and subtracting 1.5 * 2^52 rounds any |v| <= 2^51 to an integer in the default
// rounding mode, halves to the even neighbour, without a library call in the hot path.
inline constexpr double kRoundingShift = 6755399441055744.0;

// Rounds to the nearest integer, halves to the even neighbour, after clamping; NaN goes to the
// lower limit. Where SSE2 is there, the clamp is maxsd/minsd (which pass the limit on for a NaN)
// and the rounding one cvtsd2si in the default rounding mode: a replay projects every move.
inline int toPictureCoordinate(double v)
{
#if defined(__SSE2__)
    __m128d x = _mm_max_sd(_mm_set_sd(v), _mm_set_sd(-kCoordinateLimit));
    x = _mm_min_sd(x, _mm_set_sd(kCoordinateLimit));
    return _mm_cvtsd_si32(x);
#else
    if (!(v >= -kCoordinateLimit)) {
        v = -kCoordinateLimit;
    } else if (v > kCoordinateLimit) {
        v = kCoordinateLimit;
    }
    return static_cast<int>((v + kRoundingShift) - kRoundingShift);
#endif
}

// Picture column and row of the projection of v, enlarged by scale about the picture point
// where the origin shows (the picture's half width and half height, rounded down, plus the
// view's shift). Scale 1 multiplies exactly, so an unzoomed view keeps every pixel.
inline int pictureColumn(const tvektor& v, double originColumn, double scale)
{
    return toPictureCoordinate(originColumn + scale * (v.x - kCos45 * (v.z / 2)));
}
inline int pictureRow(const tvektor& v, double originRow, double scale)
{
    return toPictureCoordinate(originRow - scale * (v.y - kSin45 * (v.z / 2)));
}

} // namespace turtle_detail

// The drawing turtle: a position and orientation in right-handed 3D space that is at the same
// time its own picture. Every line it draws goes through a cabinet projection onto the canvas.
class tpumo : public TBitmap
{
public:
    double groesse = 20;
    TColor symbolfarbe = clBlack;
    tvektor richtung { 1, 0, 0 };
    tvektor links { 0, 1, 0 };
    tvektor oben { 0, 0, 1 };
    tvektor pos { 0, 0, 0 };
    bool stift_ab = true;
    bool sichtbar = true;
    // Enlarges and moves what the turtle draws, not the glyph (see ViewZoom).
    ViewZoom zoom;

    tpumo() = default;

    static double rad(double x);
    static double deg(double x);

    void gibpos(double& x, double& y, double& z) const;
    void aufpos(double x, double y, double z);
    void aufxyz(double x, double y, double z);
    void gibkurs(tpumo& t) const;
    void aufkurs(const tpumo& t);
    void orientieren(const tpumo& t);
    void farben(TColor stift, TColor pinsel, TColor symbol)
    {
        Canvas().Pen.Color = stift;
        Canvas().Brush.Color = pinsel;
        symbolfarbe = symbol;
    }
    void clearscreen();
    void clear();
    void copy(const TBitmap& b);
    void copytransp(const TBitmap& b);
    void linie(double x1, double y1, double z1, double x2, double y2, double z2);
    void sa() { stift_ab = true; }
    void sh() { stift_ab = false; }
    void zeigen() { sichtbar = true; }
    void verstecken() { sichtbar = false; }

    // The moves and turns are defined here so that a replay of many commands runs them without
    // a call each.
    void vw(double d)
    {
        pos = addieren(pos, multiplizieren(richtung, d));
        const int x = bildx(pos);
        const int y = bildy(pos);
        if (stift_ab) {
            Canvas().LineTo(x, y);
        } else {
            Canvas().MoveTo(x, y);
        }
    }
    void rw(double d) { vw(-d); }
    void li(double w) { drehen(richtung, links, w); }
    void re(double w) { drehen(richtung, links, -w); } // li with -w
    void kvo(double w) { drehen(oben, richtung, w); }
    void khi(double w) { drehen(oben, richtung, -w); } // kvo with -w
    void nre(double w) { drehen(links, oben, w); }
    void nli(double w) { drehen(links, oben, -w); } // nre with -w
    void xrotieren(double w);
    void yrotieren(double w);
    void zrotieren(double w);
    void darstellen();

    // Picture column and row of the projection of v. Values beyond the picture's reach are
    // clamped to +-2^30 before they become integers; a NaN coordinate maps to -2^30.
    int bildx(const tvektor& v) const
    {
        return turtle_detail::pictureColumn(v, originColumn(), zoom.scale);
    }
    int bildy(const tvektor& v) const
    {
        return turtle_detail::pictureRow(v, originRow(), zoom.scale);
    }
    // Where the origin shows on the picture, as a double for the projection.
    double originColumn() const { return static_cast<double>(Width() / 2) + zoom.shiftX; }
    double originRow() const { return static_cast<double>(Height() / 2) + zoom.shiftY; }

    // Cosine and sine of every turn's angle come from a small cache keyed by the angle's exact
    // bits. A replay that runs the same turns again can also keep them on a tape, in the order of
    // the turns: after startTurnTape(n), a turn whose angle is not in the cache takes entry n of
    // the tape if it was made for exactly the same angle, else computes it and rewrites the
    // entry. So a turn costs the same however many different angles a drawing has, and an angle
    // of any size is reduced once. stopTurnTape drops the entries after the last turn taken.
    void startTurnTape(std::size_t position);
    void stopTurnTape();
    std::size_t turnTapePosition() const { return tapePosition_; }

    static tvektor addieren(const tvektor& a, const tvektor& b)
    {
        return { a.x + b.x, a.y + b.y, a.z + b.z };
    }
    static tvektor multiplizieren(const tvektor& v, double k)
    {
        return { v.x * k, v.y * k, v.z * k };
    }
    static void xdrehen(tvektor& v, double w);
    static void ydrehen(tvektor& v, double w);
    static void zdrehen(tvektor& v, double w);

protected:
    struct SinCos
    {
        double c, s;
    };

    // Turns the pair of axes a, b by w degrees in their plane: a towards b.
    void drehen(tvektor& a, tvektor& b, double w) { drehen(a, b, w, tapePosition_); }
    // The same with the tape position kept by the caller: a replay keeps it in a register while
    // it runs (see keepTapePosition), so that no turn waits for the last one's store of it.
    void drehen(tvektor& a, tvektor& b, double w, std::size_t& tapePosition)
    {
        drehen(a, b, sinCos(w, tapePosition));
    }
    // Where the caller's tape position goes back when its replay ends.
    void keepTapePosition(std::size_t tapePosition) { tapePosition_ = tapePosition; }
    static void drehen(tvektor& a, tvektor& b, const SinCos& cs)
    {
        const double c = cs.c;
        const double s = cs.s;
        const tvektor p1 = multiplizieren(a, c);
        const tvektor p2 = multiplizieren(b, s);
        const tvektor p3 = multiplizieren(a, -s);
        const tvektor p4 = multiplizieren(b, c);
        a = addieren(p1, p2);
        b = addieren(p3, p4);
    }

    // For a replay that runs every record through the same steps, without a branch on what it
    // is: for a turn, sinCos(w); for anything else the turn by 0 degrees, with the tape left
    // alone.
    const SinCos& sinCosIfTurn(double w, bool turns, std::size_t& tapePosition)
    {
        const std::uint64_t bits
            = std::bit_cast<std::uint64_t>(w) & (0 - static_cast<std::uint64_t>(turns));
        // Anything else takes the entry past the cache, found without a branch on what it is.
        const CacheEntry* entry
            = &cache_[cacheSlot(bits) | (static_cast<std::size_t>(!turns) << kCacheBits)];
        const std::size_t position = tapePosition;
        tapePosition += static_cast<std::size_t>(taping_ & turns);
        if (entry->bits == bits) [[likely]] {
            return entry->value;
        }
        return uncachedSinCos(w, position);
    }

private:
    struct CacheEntry
    {
        std::uint64_t bits = 0; // the angle 0.0, whose cosine and sine are exactly 1 and 0
        SinCos value { 1, 0 };
    };

    // Fibonacci hashing spreads the few distinct angles of a drawing (and their negatives).
    static std::size_t cacheSlot(std::uint64_t bits)
    {
        return (bits * 0x9E3779B97F4A7C15u) >> (64 - kCacheBits);
    }

    // Cosine and sine of w degrees, identical to computing them (w * pi / 180, then cos and
    // sin). Handed out by reference to the kept entry: copying the pair through a return value
    // made every turn wait for a store to reach a wider load.
    const SinCos& sinCos(double w, std::size_t& tapePosition)
    {
        return sinCosIfTurn(w, true, tapePosition);
    }
    const SinCos& uncachedSinCos(double w, std::size_t tapePosition);

    // 4096 slots: the few hundred distinct angles of a drawing, and their negatives, seldom share
    // one, and a turn that misses goes to the tape, which lies far away in memory.
    static constexpr int kCacheBits = 12;
    static constexpr int kCacheSize = 1 << kCacheBits;
    // One more entry at the end, never written: the turn by 0 degrees (see sinCosIfTurn).
    CacheEntry cache_[kCacheSize + 1];

    std::vector<CacheEntry, HugePageAllocator<CacheEntry>> tape_;
    std::size_t tapePosition_ = 0;
    bool taping_ = false;
};
