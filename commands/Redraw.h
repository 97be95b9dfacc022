#pragma once

#include "commands/MoveObserver.h"
#include "commands/Pumoliste_U.h"
#include "commands/RecordPieces.h"
#include "platform/Colors.h"
#include "turtle/Pumo_U.h"

class LineObserver;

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

// Who is told what while the picture is drawn; either may be missing.
struct RedrawObservers
{
    LineObserver* lines = nullptr; // every line of the picture, the glyph's included
    MoveObserver* moves = nullptr; // every move of the replay
};

// The same picture and turtle as redraw(view, liste, 0, 0, 0), drawing only what the commands
// appended or taken off since the last call need: for "Ausführen" and "Rückgängig".
void redrawAfterEdit(tpumo& view, tpumoliste& liste);

// The one redraw of the picture. The view turtle is turned by dx, dy and dz degrees about the
// global x, y and z axes (the view accumulates there); then the picture is cleared, the list
// turtle takes the view's axes and position, replays every command and draws its glyph.
void redraw(tpumo& view, tpumoliste& liste, double dx, double dy, double dz,
            const RedrawObservers& observers = {});

// The same picture and turtle as redraw, from records that the list does not keep: the source
// hands them out piece by piece (as a file is read) and each piece is drawn as it comes, so a
// drawing of any length needs no memory for its records. The list's own records are not drawn.
void redrawStreamed(tpumo& view, tpumoliste& liste, double dx, double dy, double dz,
                    const RecordSource& source, const RedrawObservers& observers = {});
