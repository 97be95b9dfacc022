#pragma once

#include "commands/Befehl.h"
#include "turtle/Pumo_U.h"
#include "turtle/Vektor.h"

#include <cmath>

// Comparisons that the window, view and session tests share.

inline bool near(const tvektor& a, const tvektor& b)
{
    constexpr double eps = 1e-9;
    return std::abs(a.x - b.x) < eps && std::abs(a.y - b.y) < eps && std::abs(a.z - b.z) < eps;
}

// Same axes and position: the orientation a view turtle has accumulated.
inline bool sameView(const tpumo& a, const tpumo& b)
{
    return near(a.richtung, b.richtung) && near(a.links, b.links) && near(a.oben, b.oben)
        && near(a.pos, b.pos);
}

inline bool sameRecord(const tbefehl& a, const tbefehl& b)
{
    return a.befehl == b.befehl && a.wert == b.wert && a.farbe == b.farbe && a.stift == b.stift;
}
