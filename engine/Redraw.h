#pragma once

#include "engine/ListDrawing.h"
#include "commands/Pumoliste_U.h"
#include "commands/RecordPieces.h"
#include "engine/RedrawObservers.h"
#include "platform/Colors.h"
#include "turtle/Pumo_U.h"

// The window's drawing area, and so the picture's size unless a caller asks for another.
inline constexpr int kPictureWidth = 378;
inline constexpr int kPictureHeight = 436;
// The list turtle's glyph, half the size of a plain turtle's.
inline constexpr double kGlyphSize = 10.0;

// Sets the foreground and background colours, and the turtle's pen, brush and glyph colours
// that go with them.
void setColours(tpumoliste& liste, TColor vg, TColor hg);

// Gives the list's picture its size, colours and glyph size, as the window does at start.
void setUpPicture(tpumoliste& liste, int width, int height, TColor vg, TColor hg);

// ListDrawing::redraw for a picture drawn once: nothing is kept for another redraw.
void redraw(tpumo& view, tpumoliste& liste, double dx, double dy, double dz,
            const RedrawObservers& observers = {});

// ListDrawing::redrawStreamed for a picture drawn once.
void redrawStreamed(tpumo& view, tpumoliste& liste, double dx, double dy, double dz,
                    const RecordSource& source, const RedrawObservers& observers = {});
