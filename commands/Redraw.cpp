/*
 * Draws the list's picture anew, either from its own records or from records streamed in pieces.
 * Both ways share one template that turns the view, clears the picture, aligns the list turtle,
 * runs the replay it is given and draws the glyph. The redraw after an edit bypasses this and goes
 * through the list's kept picture.
 */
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
        // Without an observer the canvas is left alone, here and in the destructor.
        if (canvas_ != nullptr)
            canvas_->SetLineObserver(observer);
    }
    // Runs on exceptions too, so the canvas does not keep a pointer to an observer that may be
    // gone.
    ~ObservedCanvas()
    {
        if (canvas_ != nullptr)
            canvas_->SetLineObserver(nullptr);
    }
    // A copy's destructor would detach the observer while the original still needs it.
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
    // glyphColour derives from hg, so hg must be stored first: a white background gives a black
    // glyph.
    liste.farben(vg, hg, liste.glyphColour());
}

void setUpPicture(tpumoliste& liste, int width, int height, TColor vg, TColor hg)
{
    liste.SetWidth(width);
    liste.SetHeight(height);
    setColours(liste, vg, hg);
    liste.groesse = kGlyphSize;
}

namespace {

// The steps of every redraw around the replay itself, so that a streamed redraw sets up and
// finishes its picture exactly as the list's own does.
template<class Replay>
void redrawWith(tpumo& view, tpumoliste& liste, double dx, double dy, double dz,
                LineObserver* lines, Replay replay)
{
    // The view turns before aufkurs, because the list turtle takes over its axes there.
    view.xrotieren(dx);
    view.yrotieren(dy);
    view.zrotieren(dz);
    // Lives until the function returns, so the lines of darstellen are still reported.
    const ObservedCanvas observed(liste.Canvas(), lines);
    liste.clearscreen();
    liste.aufkurs(view);
    replay();
    liste.darstellen();
}

} // namespace

void redraw(tpumo& view, tpumoliste& liste, double dx, double dy, double dz,
            const RedrawObservers& observers)
{
    redrawWith(view, liste, dx, dy, dz, observers.lines, [&liste, &observers] {
        if (observers.moves != nullptr)
            liste.bildzeichnen(*observers.moves);
        else
            liste.bildzeichnen();
    });
}

void redrawStreamed(tpumo& view, tpumoliste& liste, double dx, double dy, double dz,
                    const RecordSource& source, const RedrawObservers& observers)
{
    redrawWith(view, liste, dx, dy, dz, observers.lines, [&liste, &source, &observers] {
        if (observers.moves != nullptr)
            source([&liste, &observers](const tbefehl* records, std::size_t n) {
                // Each piece continues from where the last left the turtle, and is drawn before
                // the source may reuse the records.
                liste.replayStreamed(records, n, *observers.moves);
            });
        else
            source([&liste](const tbefehl* records, std::size_t n) {
                liste.replayStreamed(records, n);
            });
    });
}

void redrawAfterEdit(tpumo& view, tpumoliste& liste)
{
    liste.keptPicture().redraw(view, liste);
}
