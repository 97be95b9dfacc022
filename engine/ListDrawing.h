#pragma once

#include "commands/Pumoliste_U.h"
#include "commands/RecordPieces.h"
#include "engine/RedrawObservers.h"
#include "engine/ReplayEngine.h"
#include "turtle/Pumo_U.h"

#include <cstddef>
#include <limits>

// The list's picture under a view: the view turtle, the list and the engine that replays it.
// Its redraw is the one redraw of the picture, for every change; it is fast where the engine
// kept what an earlier redraw learnt, never because a caller took another way. One drawing that
// keeps pictures per list: it learns of the list's edits through the list's unchanged count.
class ListDrawing
{
public:
    static constexpr std::size_t kAll = std::numeric_limits<std::size_t>::max();

    ListDrawing(tpumo& view, tpumoliste& liste, const ReplayEngine::Settings& settings = {});

    // Turns the view by dx, dy and dz degrees about the global x, y and z axes (the view
    // accumulates there); then the picture is cleared, the list turtle takes the view's axes
    // and position, replays the list's first `count` commands (all by default) and draws its
    // glyph. With observers, every line and move is replayed and told; without, the engine
    // starts from what it kept where it can.
    void redraw(double dx, double dy, double dz, const RedrawObservers& observers = {},
                std::size_t count = kAll);

    // The same picture and turtle as redraw, from records that the list does not keep: the
    // source hands them out piece by piece (as a file is read) and each piece is drawn as it
    // comes. The list's own records are not drawn.
    void redrawStreamed(double dx, double dy, double dz, const RecordSource& source,
                        const RedrawObservers& observers = {});

    // Bytes the engine holds for kept pictures.
    std::size_t keptBytes() const { return engine_.keptBytes(); }

private:
    tpumo& view_;
    tpumoliste& liste_;
    ReplayEngine engine_;
};
