#include "commands/Redraw.h"

#include "platform/LineObserver.h"

namespace {

// Reports the canvas's lines to an observer, if there is one, for as long as it lives.
class ObservedCanvas
{
public:
    ObservedCanvas(TCanvas& canvas, LineObserver* observer)
        : canvas_(observer != nullptr ? &canvas : nullptr)
    {
        if (canvas_ != nullptr)
            canvas_->SetLineObserver(observer);
    }
    ~ObservedCanvas()
    {
        if (canvas_ != nullptr)
            canvas_->SetLineObserver(nullptr);
    }
    ObservedCanvas(const ObservedCanvas&) = delete;
    ObservedCanvas& operator=(const ObservedCanvas&) = delete;

private:
    TCanvas* canvas_;
};

} // namespace

void setColours(tpumoliste& liste, TColor vg, TColor hg)
{
    liste.vg = vg;
    liste.hg = hg;
    liste.farben(vg, hg, liste.glyphColour());
}

void setUpPicture(tpumoliste& liste, int width, int height, TColor vg, TColor hg)
{
    liste.SetWidth(width);
    liste.SetHeight(height);
    setColours(liste, vg, hg);
    liste.groesse = kGlyphSize;
}

void redraw(tpumo& view, tpumoliste& liste, double dx, double dy, double dz,
            const RedrawObservers& observers)
{
    view.xrotieren(dx);
    view.yrotieren(dy);
    view.zrotieren(dz);
    const ObservedCanvas observed(liste.Canvas(), observers.lines);
    liste.clearscreen();
    liste.aufkurs(view);
    if (observers.moves != nullptr)
        liste.bildzeichnen(*observers.moves);
    else
        liste.bildzeichnen();
    liste.darstellen();
}

void redrawAfterEdit(tpumo& view, tpumoliste& liste)
{
    liste.keptPicture().redraw(view, liste);
}
