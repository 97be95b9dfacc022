// View rotation about the global axes, the colours of the colour grid and the glyph's visibility.

#include "ui/TColorGrid.h"
#include "ui/Vezodoziri3_U.h"

#include <QCheckBox>
#include <QScopedValueRollback>
#include <QScrollBar>

void TForm1::CheckBox2Click()
{
    document_->setGlyphShown(CheckBox2->isChecked());
}

void TForm1::ColorGrid1Change()
{
    // A new foreground only applies to the next command; the picture stays as it is.
    document_->setColours(ColorGrid1->ForegroundColor(), ColorGrid1->BackgroundColor());
}

// Each bar turns the view by how far it moved since its last event; the view itself lives in
// pumo, so rotations about different axes stay in the order they were made.
void TForm1::ScrollBar2Scroll(int& ScrollPos)
{
    const QScopedValueRollback following(scrolling_, true);
    document_->turnTo(0, ScrollPos);
}

void TForm1::ScrollBar1Scroll(int& ScrollPos)
{
    const QScopedValueRollback following(scrolling_, true);
    document_->turnTo(1, ScrollPos);
}

void TForm1::ScrollBar3Scroll(int& ScrollPos)
{
    const QScopedValueRollback following(scrolling_, true);
    document_->turnTo(2, ScrollPos);
}

void TForm1::Neuzeichnen1Click()
{
    // The bars follow the view back to 0, 1:1 and the centre.
    document_->resetView();
}
