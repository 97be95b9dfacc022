/*
 * Starts a batch and draws its lines oldest first.
 */
#include "engine/LineBatch.h"

void LineBatch::begin(TCanvas& canvas, bool immediate)
{
    canvas_ = &canvas;
    count_ = 0;
    // With a limit of 1, add flushes after every line.
    limit_ = immediate || canvas.HasLineObserver() ? 1 : kCapacity;
}

void LineBatch::flush()
{
    for (std::size_t i = 0; i < count_; ++i)
        canvas_->LineBetween(lines_[i].from, lines_[i].to, lines_[i].colour);
    count_ = 0;
}
