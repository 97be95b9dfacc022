#pragma once

#include "platform/Bitmap.h"
#include "turtle/CorrectSinCos.h"
#include "turtle/Vektor.h"
#include "turtle/ViewZoom.h"

#include <cmath>
#include <numbers>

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

// How a picture shows a point: where the origin shows, and the view's scale.
struct Projection
{
    double originColumn;
    double originRow;
    double scale;

    int column(const tvektor& v) const { return pictureColumn(v, originColumn, scale); }
    int row(const tvektor& v) const { return pictureRow(v, originRow, scale); }
};

// Cosine and sine of a turn.
struct SinCos
{
    double c, s;
};

// Cosine and sine of w degrees (w * pi / 180, then cos and sin, each correctly rounded, so that
// every C library and target turns alike): the one way every turn gets them, so that a cached
// value is the computed one bit for bit.
inline SinCos sinCosOf(double w)
{
    const CorrectSinCos cs = correctSinCos(w * std::numbers::pi / 180);
    return { cs.cos, cs.sin };
}

inline tvektor plus(const tvektor& a, const tvektor& b)
{
    return { a.x + b.x, a.y + b.y, a.z + b.z };
}
inline tvektor times(const tvektor& v, double k)
{
    return { v.x * k, v.y * k, v.z * k };
}

// Turns the pair of axes a, b by the angle of cs in their plane: a towards b.
inline void turnAxes(tvektor& a, tvektor& b, const SinCos& cs)
{
    const tvektor p1 = times(a, cs.c);
    const tvektor p2 = times(b, cs.s);
    const tvektor p3 = times(a, -cs.s);
    const tvektor p4 = times(b, cs.c);
    a = plus(p1, p2);
    b = plus(p3, p4);
}

// The one move's arithmetic: from `at`, d along direction; returns where the picture shows the
// new position.
inline TPoint advance(const Projection& projection, tvektor& at, const tvektor& direction, double d)
{
    at = plus(at, times(direction, d));
    return { projection.column(at), projection.row(at) };
}

// The one move: from `at`, d along direction, drawing the projected line if the pen is down.
inline void moveAlong(TCanvas& canvas, const Projection& projection, tvektor& at,
                      const tvektor& direction, double d, bool penDown)
{
    const TPoint to = advance(projection, at, direction, d);
    if (penDown)
        canvas.LineTo(to.x, to.y);
    else
        canvas.MoveTo(to.x, to.y);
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

    void vw(double d)
    {
        turtle_detail::moveAlong(Canvas(), projection(), pos, richtung, d, stift_ab);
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
    int bildx(const tvektor& v) const { return projection().column(v); }
    int bildy(const tvektor& v) const { return projection().row(v); }
    // Where the origin shows on the picture, as a double for the projection.
    double originColumn() const { return static_cast<double>(Width() / 2) + zoom.shiftX; }
    double originRow() const { return static_cast<double>(Height() / 2) + zoom.shiftY; }

    // How this turtle's picture shows a point.
    turtle_detail::Projection projection() const
    {
        return { originColumn(), originRow(), zoom.scale };
    }

    static tvektor addieren(const tvektor& a, const tvektor& b)
    {
        return turtle_detail::plus(a, b);
    }
    static tvektor multiplizieren(const tvektor& v, double k) { return turtle_detail::times(v, k); }
    static void xdrehen(tvektor& v, double w);
    static void ydrehen(tvektor& v, double w);
    static void zdrehen(tvektor& v, double w);

private:
    // Turns the pair of axes a, b by w degrees in their plane: a towards b.
    static void drehen(tvektor& a, tvektor& b, double w)
    {
        turtle_detail::turnAxes(a, b, turtle_detail::sinCosOf(w));
    }
};
