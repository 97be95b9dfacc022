// View rotation about the global axes, the colours of the colour grid and the glyph's visibility.

#include "engine/Redraw.h"
#include "ui/TColorGrid.h"
#include "ui/Vezodoziri3_U.h"

#include <QCheckBox>
#include <QScrollBar>

void TForm1::CheckBox2Click()
{
    if (CheckBox2->isChecked())
        pumoliste.zeigen();
    else
        pumoliste.verstecken();
    Zeichnen(0, 0, 0);
}

void TForm1::ColorGrid1Change()
{
    pumoliste.vg = ColorGrid1->ForegroundColor();
    // A new foreground only applies to the next command; the picture stays as it is.
    const TColor b = ColorGrid1->BackgroundColor();
    if (b == pumoliste.hg)
        return;
    setColours(pumoliste, pumoliste.vg, b);
    Zeichnen(0, 0, 0);
}

// Each bar turns the view by how far it moved since its last event; the view itself lives in
// pumo, so rotations about different axes stay in the order they were made.
void TForm1::ScrollBar2Scroll(int& ScrollPos)
{
    const double d = ScrollPos - winkel_x;
    Zeichnen(d, 0, 0);
    winkel_x = ScrollPos;
}

void TForm1::ScrollBar1Scroll(int& ScrollPos)
{
    const double d = ScrollPos - winkel_y;
    Zeichnen(0, d, 0);
    winkel_y = ScrollPos;
}

void TForm1::ScrollBar3Scroll(int& ScrollPos)
{
    const double d = ScrollPos - winkel_z;
    Zeichnen(0, 0, d);
    winkel_z = ScrollPos;
}

void TForm1::Neuzeichnen1Click()
{
    winkel_x = 0;
    winkel_y = 0;
    winkel_z = 0;
    // Positions set by the program raise no scroll handler.
    ScrollBar1->setValue(0);
    ScrollBar2->setValue(0);
    ScrollBar3->setValue(0);
    pumo.clearscreen();
    // Back to 1:1 and the centre as well.
    pumoliste.zoom = ViewZoom {};
    Zeichnen(0, 0, 0);
}
