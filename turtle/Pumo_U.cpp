/*
 * Moves and turns a turtle in space and draws its lines on the bitmap that it is itself. Its state
 * is a position and three direction vectors, which start as the unit axes. Points reach the canvas
 * through bildx and bildy, and the canvas keeps a pen position of its own, so a method that
 * changes pos must also call MoveTo if the next line is to start there. Angles are in degrees and
 * become radians just before correctSinCos.
 */
#include "turtle/Pumo_U.h"

#include <cmath>
#include <numbers>

// Plain turtle state: the view turtle and every temporary turtle are cheap to make and copy.
static_assert(sizeof(tpumo) < 1024);

namespace {

constexpr double kPi = std::numbers::pi;

} // namespace

double tpumo::rad(double x)
{
    return (x * kPi) / 180;
}

double tpumo::deg(double x)
{
    return (x * 180) / kPi;
}

void tpumo::gibpos(double& x, double& y, double& z) const
{
    x = pos.x;
    y = pos.y;
    z = pos.z;
}

void tpumo::aufpos(double x, double y, double z)
{
    pos = { x, y, z };
    Canvas().MoveTo(bildx(pos), bildy(pos));
}

void tpumo::aufxyz(double x, double y, double z)
{
    richtung = { 1, 0, 0 };
    links = { 0, 1, 0 };
    oben = { 0, 0, 1 };
    aufpos(x, y, z);
}

void tpumo::gibkurs(tpumo& t) const
{
    t.richtung = richtung;
    t.links = links;
    t.oben = oben;
    t.pos = pos;
}

void tpumo::aufkurs(const tpumo& t)
{
    richtung = t.richtung;
    links = t.links;
    oben = t.oben;
    pos = t.pos;
}

// clear comes last: it fills the bitmap at its new size and moves the canvas pen to the position
// just taken over, which aufkurs alone does not do.
void tpumo::orientieren(const tpumo& t)
{
    SetWidth(t.Width());
    SetHeight(t.Height());
    farben(t.Canvas().Pen.Color, t.Canvas().Brush.Color, t.symbolfarbe);
    aufkurs(t);
    clear();
}

namespace {

// Every pixel takes the brush colour; pen colour and brush style are kept.
void fillWithBrush(TBitmap& bitmap)
{
    TCanvas& canvas = bitmap.Canvas();
    const TColor penColour = canvas.Pen.Color;
    const TBrushStyle brushStyle = canvas.Brush.Style;
    // Rectangle outlines with the pen, so a pen of another colour would leave a frame round the
    // picture.
    canvas.Pen.Color = canvas.Brush.Color;
    canvas.Brush.Style = bsSolid;
    canvas.Rectangle(0, 0, bitmap.Width(), bitmap.Height());
    canvas.Pen.Color = penColour;
    canvas.Brush.Style = brushStyle;
}

} // namespace

void tpumo::clearscreen()
{
    fillWithBrush(*this);
    aufxyz(0, 0, 0);
}

void tpumo::clear()
{
    fillWithBrush(*this);
    Canvas().MoveTo(bildx(pos), bildy(pos));
}

void tpumo::copy(const TBitmap& b)
{
    TCanvas& canvas = Canvas();
    // SRCAND combines the bits of both pictures: white in b leaves a pixel as it is, black turns
    // it black.
    canvas.CopyMode = SRCAND;
    canvas.CopyRect({ 0, 0, Width(), Height() }, b.Canvas(), { 0, 0, b.Width(), b.Height() });
    canvas.CopyMode = SRCCOPY;
}

void tpumo::copytransp(const TBitmap& b)
{
    Canvas().BrushCopy({ 0, 0, Width(), Height() }, b, { 0, 0, b.Width(), b.Height() },
                       b.Canvas().Brush.Color);
}

// The canvas pen ends at the second point, while pos stays unchanged.
void tpumo::linie(double x1, double y1, double z1, double x2, double y2, double z2)
{
    const tvektor a { x1, y1, z1 };
    const tvektor b { x2, y2, z2 };
    Canvas().MoveTo(bildx(a), bildy(a));
    Canvas().LineTo(bildx(b), bildy(b));
}

void tpumo::xdrehen(tvektor& v, double w)
{
    const double r = w * kPi / 180;
    const CorrectSinCos cs = correctSinCos(r);
    const double c = cs.cos;
    const double s = cs.sin;
    // Both results need the old y and z, so neither is stored before both are computed.
    const double y = c * v.y - s * v.z;
    const double z = c * v.z + s * v.y;
    v.y = y;
    v.z = z;
}

void tpumo::ydrehen(tvektor& v, double w)
{
    const double r = w * kPi / 180;
    const CorrectSinCos cs = correctSinCos(r);
    const double c = cs.cos;
    const double s = cs.sin;
    const double x = c * v.x + s * v.z;
    const double z = c * v.z - s * v.x;
    v.x = x;
    v.z = z;
}

void tpumo::zdrehen(tvektor& v, double w)
{
    const double r = w * kPi / 180;
    const CorrectSinCos cs = correctSinCos(r);
    const double c = cs.cos;
    const double s = cs.sin;
    // The sign of s is opposite to xdrehen's: 90 degrees take (1, 0, 0) to (0, -1, 0), up to
    // rounding, whereas xdrehen takes (0, 1, 0) to (0, 0, 1).
    const double x = c * v.x + s * v.y;
    const double y = c * v.y - s * v.x;
    v.x = x;
    v.y = y;
}

void tpumo::xrotieren(double w)
{
    xdrehen(richtung, w);
    xdrehen(links, w);
    xdrehen(oben, w);
    // Turning pos as well swings the turtle round the axis through the origin; the canvas pen is
    // not moved.
    xdrehen(pos, w);
}

void tpumo::yrotieren(double w)
{
    ydrehen(richtung, w);
    ydrehen(links, w);
    ydrehen(oben, w);
    ydrehen(pos, w);
}

void tpumo::zrotieren(double w)
{
    zdrehen(richtung, w);
    zdrehen(links, w);
    zdrehen(oben, w);
    zdrehen(pos, w);
}

void tpumo::darstellen()
{
    if (!sichtbar) {
        return;
    }
    const bool stift = stift_ab;
    const TColor penColour = Canvas().Pen.Color;
    stift_ab = true;
    Canvas().Pen.Color = symbolfarbe;

    // The glyph keeps its size on the picture whatever the view's scale.
    const double size = groesse / zoom.scale;
    // Walks an equilateral triangle from the middle of its base, with the tip ahead. The turns add
    // up to a full circle (-90 + 3 * 120 + 90 = 360), so the turtle ends where and as it began, up
    // to rounding.
    re(90);
    vw(size / 2);
    li(120);
    vw(size);
    li(120);
    vw(size);
    li(120);
    vw(size / 2);
    li(90);

    Canvas().Pen.Color = penColour;
    stift_ab = stift;
}
