#pragma once

#include "platform/Bitmap.h"
#include "turtle/Vektor.h"

#include <cstdint>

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

    tpumo() = default;

    static double rad(double x);
    static double deg(double x);

    void gibpos(double& x, double& y, double& z) const;
    void aufpos(double x, double y, double z);
    void aufxyz(double x, double y, double z);
    void gibkurs(tpumo& t) const;
    void aufkurs(const tpumo& t);
    void orientieren(const tpumo& t);
    void farben(TColor stift, TColor pinsel, TColor symbol);
    void clearscreen();
    void clear();
    void copy(const TBitmap& b);
    void copytransp(const TBitmap& b);
    void linie(double x1, double y1, double z1, double x2, double y2, double z2);
    void sa() { stift_ab = true; }
    void sh() { stift_ab = false; }
    void zeigen() { sichtbar = true; }
    void verstecken() { sichtbar = false; }

    void vw(double d);
    void rw(double d);
    void li(double w);
    void re(double w);
    void kvo(double w);
    void khi(double w);
    void nre(double w);
    void nli(double w);
    void xrotieren(double w);
    void yrotieren(double w);
    void zrotieren(double w);
    void darstellen();

    // Picture column and row of the projection of v. Values beyond the picture's reach are
    // clamped to +-2^30 before they become integers; a NaN coordinate maps to -2^30.
    int bildx(const tvektor& v) const;
    int bildy(const tvektor& v) const;

    static tvektor addieren(const tvektor& a, const tvektor& b);
    static tvektor multiplizieren(const tvektor& v, double k);
    static void xdrehen(tvektor& v, double w);
    static void ydrehen(tvektor& v, double w);
    static void zdrehen(tvektor& v, double w);

protected:
    void drehen(tvektor& a, tvektor& b, double w);

private:
    struct SinCos
    {
        double c, s;
    };
    // Cosine and sine of w degrees; repeated angles (the usual case in a replay) come from a
    // small cache keyed by the exact bits of w, so results are identical to computing them.
    SinCos sinCos(double w);

    struct CacheEntry
    {
        std::uint64_t bits = 0; // the angle 0.0, whose cosine and sine are exactly 1 and 0
        SinCos value { 1, 0 };
    };
    static constexpr int kCacheBits = 6;
    static constexpr int kCacheSize = 1 << kCacheBits;
    CacheEntry cache_[kCacheSize];
};
