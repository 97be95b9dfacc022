#pragma once

#include "platform/LineObserver.h"

#include <QPainter>

// Draws the lines a replay draws into its picture onto a painter as vector lines, in picture
// coordinates: through pixel centres, one picture pixel wide, with square caps, so that each
// covers its end pixels as the picture's lines do. The painter's transform places the picture.
class PrintedLines : public LineObserver
{
public:
    explicit PrintedLines(QPainter& painter);

    void lineDrawn(TPoint from, TPoint to, TColor colour) override;

private:
    QPainter& painter_;
    bool havePen_ = false;
    TColor colour_ = 0;
};
