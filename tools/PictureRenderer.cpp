/*
 * Takes the picture's part of the render options and draws a command list with it. The view is
 * built on a separate turtle whose course the list takes over before the replay, so the records
 * themselves stay unturned.
 */
#include "tools/PictureRenderer.h"

#include "tools/RenderOptions.h"

PictureSettings pictureSettings(const RenderOptions& options)
{
    // Filled by position: the order must stay that of the struct's fields, since two swapped
    // angles would still compile.
    return PictureSettings { options.width, options.height,     options.viewX, options.viewY,
                             options.viewZ, options.background, options.glyph };
}

tpumo viewTurtle(const PictureSettings& settings)
{
    tpumo view;
    // Rotations do not commute, so another order of axes can give another view.
    view.xrotieren(settings.viewX);
    view.yrotieren(settings.viewY);
    view.zrotieren(settings.viewZ);
    return view;
}

void renderPicture(tpumoliste& liste, const PictureSettings& settings)
{
    liste.SetSize(settings.width, settings.height);
    liste.vg = clBlack;
    liste.hg = settings.background;
    liste.farben(liste.vg, liste.hg, tpumoliste::inversfarbe(liste.hg));
    liste.groesse = kListGlyphSize;
    liste.sichtbar = settings.glyph;

    const tpumo view = viewTurtle(settings);
    liste.clearscreen();
    liste.aufkurs(view);
    liste.bildzeichnen();
    liste.darstellen();
}
