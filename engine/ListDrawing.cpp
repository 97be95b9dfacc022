/*
 * Turns the view, brings the list's picture into line with it and has the list draw its glyph
 * last. With an observer the picture is cleared and replayed from the first record; without one,
 * clearing and the starting point are left to the engine. A streamed redraw always starts from a
 * cleared picture.
 */
#include "engine/ListDrawing.h"

#include "platform/LineObserver.h"

#include <algorithm>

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
    // Null without an observer, so the destructor then leaves the canvas as it is.
    TCanvas* canvas_;
};

} // namespace

ListDrawing::ListDrawing(tpumo& view, tpumoliste& liste, const ReplayEngine::Settings& settings)
    : view_(view)
    , liste_(liste)
    , engine_(settings)
{
}

void ListDrawing::redraw(double dx, double dy, double dz, const RedrawObservers& observers,
                         std::size_t count)
{
    view_.xrotieren(dx);
    view_.yrotieren(dy);
    view_.zrotieren(dz);
    if (engine_.keepsPictures()) {
        // Kept pictures that reach past the first changed record must go before replayKept looks
        // for a starting point.
        engine_.recordsChangedFrom(liste_.unchangedCount());
        liste_.markUnchanged();
    }
    // Caps kAll, or a count of 5 on a list of 3, at the list's own count.
    const std::size_t last = std::min(count, liste_.count());
    // Set before the replay, since the line batch asks for an observer as it begins, and held past
    // darstellen so that the glyph's lines are told too.
    const ObservedCanvas observed(liste_.Canvas(), observers.lines);
    if (observers.lines != nullptr || observers.moves != nullptr) {
        // Every line and move is told, so every command is replayed.
        liste_.clearscreen();
        liste_.aufkurs(view_);
        engine_.replay(liste_, liste_.replayColours(), liste_.records(), 0, last, observers.moves);
    } else {
        engine_.replayKept(liste_, view_, liste_.replayColours(), liste_.records(), last);
    }
    // The replay leaves the cursor on the oldest record, as bildzeichnen's pass does.
    liste_.startsetzen();
    liste_.darstellen();
}

void ListDrawing::redrawStreamed(double dx, double dy, double dz, const RecordSource& source,
                                 const RedrawObservers& observers)
{
    view_.xrotieren(dx);
    view_.yrotieren(dy);
    view_.zrotieren(dz);
    const ObservedCanvas observed(liste_.Canvas(), observers.lines);
    liste_.clearscreen();
    liste_.aufkurs(view_);
    const ReplayColours colours = liste_.replayColours();
    // Each piece goes on from the axes, position and pen that the one before left in the turtle.
    source([this, &colours, &observers](const tbefehl* records, std::size_t n) {
        engine_.replay(liste_, colours, records, n, observers.moves);
    });
    liste_.darstellen();
}
