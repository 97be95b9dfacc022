#include "tools/DrawPicture.h"

#include "tools/RenderOptions.h"

namespace {

// The window's set-up with the options' size, background and glyph.
void setUp(tpumoliste& liste, const RenderOptions& options)
{
    setUpPicture(liste, options.width, options.height, clBlack, options.background);
    // Drawn once: keeping the turns for another replay would only cost memory.
    liste.keepTurns = false;
    if (options.glyph)
        liste.zeigen();
    else
        liste.verstecken();
}

} // namespace

void drawPicture(tpumoliste& liste, const RenderOptions& options, const RedrawObservers& observers)
{
    setUp(liste, options);
    tpumo view;
    redraw(view, liste, options.viewX, options.viewY, options.viewZ, observers);
}

void drawStreamedPicture(tpumoliste& liste, const RenderOptions& options,
                         const RecordSource& source, const RedrawObservers& observers)
{
    setUp(liste, options);
    tpumo view;
    redrawStreamed(view, liste, options.viewX, options.viewY, options.viewZ, source, observers);
}
