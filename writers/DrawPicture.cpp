#include "writers/DrawPicture.h"

namespace {

// The window's set-up with the settings' size, background and glyph.
void setUp(tpumoliste& liste, const PictureSettings& settings, PictureUse use)
{
    // Must come before the size is set below, so that no pixels are allocated for it.
    if (use == PictureUse::observersOnly)
        liste.Canvas().DropPixels();
    setUpPicture(liste, settings.width, settings.height, clBlack, settings.background);
    liste.zoom = settings.zoom;
    if (settings.glyph)
        liste.zeigen();
    else
        liste.verstecken();
}

// A view turtle with the settings' axes, ready to be turned by their angles.
tpumo startView(const PictureSettings& settings)
{
    tpumo view;
    View { settings.view, settings.zoom }.aim(view);
    return view;
}

} // namespace

void drawPicture(tpumoliste& liste, const PictureSettings& settings,
                 const RedrawObservers& observers, PictureUse use)
{
    setUp(liste, settings, use);
    tpumo view = startView(settings);
    redraw(view, liste, settings.viewX, settings.viewY, settings.viewZ, observers);
}

void drawStreamedPicture(tpumoliste& liste, const PictureSettings& settings,
                         const RecordSource& source, const RedrawObservers& observers,
                         PictureUse use)
{
    setUp(liste, settings, use);
    tpumo view = startView(settings);
    redrawStreamed(view, liste, settings.viewX, settings.viewY, settings.viewZ, source, observers);
}
