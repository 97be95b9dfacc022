#pragma once

class LineObserver;
class MoveObserver;

// Who is told what while the picture is drawn; either may be missing.
struct RedrawObservers
{
    LineObserver* lines = nullptr; // every line of the picture, the glyph's included
    MoveObserver* moves = nullptr; // every move of the replay
};
