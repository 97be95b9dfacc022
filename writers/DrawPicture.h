#pragma once

#include "commands/Pumoliste_U.h"
#include "engine/Redraw.h"
#include "writers/PictureSettings.h"

// What a drawing is made for: the picture's pixels, or only what the observers are told (an
// SVG's lines, an OBJ's moves, a printed page's strokes), for which no picture of the settings'
// size is allocated, however large.
enum class PictureUse { pixels, observersOnly };

// Draws the list's picture as the window shows it: the window's set-up with the settings' size
// and background (foreground black, glyph shown or not), then the one redraw from a view with
// the settings' axes (a fresh view's unless a window hands in its own) turned by the settings'
// angles. The observers, if any, are told what the redraw draws.
void drawPicture(tpumoliste& liste, const PictureSettings& settings,
                 const RedrawObservers& observers = {}, PictureUse use = PictureUse::pixels);

// The same picture from records that the source hands out piece by piece, each drawn as it
// comes and none kept: for a file drawn straight from its blocks. The list's own records are
// not drawn.
void drawStreamedPicture(tpumoliste& liste, const PictureSettings& settings,
                         const RecordSource& source, const RedrawObservers& observers = {},
                         PictureUse use = PictureUse::pixels);
