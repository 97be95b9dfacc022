#include "tools/DrawPicture.h"

#include "tools/RenderOptions.h"

void drawPicture(tpumoliste& liste, const RenderOptions& options, const RedrawObservers& observers)
{
    setUpPicture(liste, options.width, options.height, clBlack, options.background);
    // Drawn once: keeping the turns for another replay would only cost memory.
    liste.keepTurns = false;
    if (options.glyph)
        liste.zeigen();
    else
        liste.verstecken();
    tpumo view;
    redraw(view, liste, options.viewX, options.viewY, options.viewZ, observers);
}
