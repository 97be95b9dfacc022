#pragma once

#include "platform/Canvas.h"
#include "platform/Colors.h"

#include <cstddef>
#include <vector>

// The lines of a replay on their way to its canvas: the replay adds each line as it computes
// it and the canvas draws them a batch at a time, in the order they came, exactly as LineTo
// would have drawn each at once. Drawing in batches keeps the replay's loop free of calls: each
// call made the loop save and reload its axes and position around it, and the canvas's line
// code runs warm in a loop of its own (the sphere of 10^6 commands 11.0 against 9.9 ms, the
// stars 33.7 against 29.9 ms; the walks, whose lines mostly miss the picture, unchanged).
//
// Invariants: between begin and flush only the batch draws on the canvas; after flush every
// line added is drawn and the canvas's pen (position and colour) is as begin found it. A
// canvas with a line observer draws each line as it is added, so the observer hears of it when
// the replay makes it.
class LineBatch
{
public:
    static constexpr std::size_t kCapacity = 1024;

    // Lines from now on go to canvas (drawn at once with `immediate` or a line observer).
    void begin(TCanvas& canvas, bool immediate);
    // The line from `from` to `to` in colour, as MoveTo(from), Pen.Color = colour, LineTo(to).
    void add(TPoint from, TPoint to, TColor colour)
    {
        lines_[count_] = { from, to, colour };
        if (++count_ == limit_) [[unlikely]]
            flush();
    }
    // Draws every line added and not yet drawn.
    void flush();

private:
    struct Line
    {
        TPoint from, to;
        TColor colour;
    };

    TCanvas* canvas_ = nullptr;
    std::size_t count_ = 0;
    std::size_t limit_ = kCapacity;
    // On the heap, so that an engine made on the stack stays small.
    std::vector<Line> lines_ = std::vector<Line>(kCapacity);
};
