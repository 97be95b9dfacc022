/*
 * Sets up a list's picture and redraws it for callers that hold no ListDrawing. Each redraw makes
 * one of its own, with taping and kept pictures switched off, so every call replays all its
 * records.
 */
#include "engine/Redraw.h"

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
    // The temporary and its engine last until this statement ends, so nothing carries over.
    ListDrawing(view, liste, ReplayEngine::Settings::drawnOnce()).redraw(dx, dy, dz, observers);
}

void redrawStreamed(tpumo& view, tpumoliste& liste, double dx, double dy, double dz,
                    const RecordSource& source, const RedrawObservers& observers)
{
    ListDrawing(view, liste, ReplayEngine::Settings::drawnOnce())
        .redrawStreamed(dx, dy, dz, source, observers);
}
