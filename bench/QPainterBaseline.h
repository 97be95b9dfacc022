#pragma once

#include "bench/Segments.h"

#include <QImage>
#include <QLine>

#include <cstddef>
#include <vector>

// QPainter drawing the segments as a typical Qt program would: in drawing order, one drawLines
// call and one cosmetic pen per run of one colour, no antialiasing.
class QPainterBaseline
{
public:
    QPainterBaseline(int width, int height, const std::vector<Segment>& segments);

    void draw(TColor background);

    std::size_t segmentCount() const { return lines_.size(); }

private:
    struct Run
    {
        std::size_t end;
        TColor colour;
    };
    QImage image_;
    std::vector<QLine> lines_;
    std::vector<Run> runs_;
};
