#pragma once

#include "commands/Pumoliste_U.h"
#include "turtle/CorrectSinCos.h"

#include <cmath>
#include <numbers>
#include <vector>

// The plainest replay there is, the oracle of the engine's pictures: every record through the
// turtle's own move with its pen colour and pen state, every turn computed afresh from its angle.

inline void turnPlainly(tvektor& a, tvektor& b, double w)
{
    // Correctly rounded, as mpmath rounds them (tests/turtle holds correctSinCos to it).
    const CorrectSinCos cs = correctSinCos(w * std::numbers::pi / 180);
    const double c = cs.cos;
    const double s = cs.sin;
    const tvektor oldA = a;
    const tvektor oldB = b;
    a = { c * oldA.x + s * oldB.x, c * oldA.y + s * oldB.y, c * oldA.z + s * oldB.z };
    b = { -s * oldA.x + c * oldB.x, -s * oldA.y + c * oldB.y, -s * oldA.z + c * oldB.z };
}

// The redraw of the records under the view: cleared picture, the view's axes, every record, the
// glyph.
inline void drawPlainly(tpumoliste& turtle, const tpumo& view, const std::vector<tbefehl>& records)
{
    turtle.clearscreen();
    turtle.aufkurs(view);
    for (const tbefehl& b : records) {
        turtle.farben(b.farbe, turtle.hg, tpumoliste::inversfarbe(turtle.hg));
        turtle.stift_ab = b.stift;
        switch (b.befehl) {
        case 1:
            turtle.vw(b.wert);
            break;
        case 2:
            turtle.vw(-b.wert);
            break;
        case 3:
            turnPlainly(turtle.richtung, turtle.links, -b.wert);
            break;
        case 4:
            turnPlainly(turtle.richtung, turtle.links, b.wert);
            break;
        case 5:
            turnPlainly(turtle.oben, turtle.richtung, b.wert);
            break;
        case 6:
            turnPlainly(turtle.oben, turtle.richtung, -b.wert);
            break;
        case 7:
            turnPlainly(turtle.links, turtle.oben, b.wert);
            break;
        case 8:
            turnPlainly(turtle.links, turtle.oben, -b.wert);
            break;
        default:
            break;
        }
    }
    turtle.darstellen();
}
