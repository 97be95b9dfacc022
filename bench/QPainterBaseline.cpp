/*
 * Draws a fixed list of segments with QPainter. The constructor converts them once and groups
 * neighbours of equal colour into runs; draw then walks the runs, so the conversion costs nothing
 * there.
 */
#include "bench/QPainterBaseline.h"

#include <QPainter>
#include <QPen>

#include <benchmark/benchmark.h>

namespace {

QColor toQColor(TColor c)
{
    // Red is the low byte: 0x0000FF becomes QColor(255, 0, 0).
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

} // namespace

QPainterBaseline::QPainterBaseline(int width, int height, const std::vector<Segment>& segments)
    : image_(width, height, QImage::Format_RGB32)
{
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const Segment& s = segments[i];
        lines_.push_back(QLine(s.from.x, s.from.y, s.to.x, s.to.y));
        // A run stores the index after its last line: colours A, A, B give ends 2 and 3.
        if (i + 1 == segments.size() || segments[i + 1].colour != s.colour)
            runs_.push_back({ i + 1, s.colour });
    }
}

void QPainterBaseline::draw(TColor background)
{
    image_.fill(toQColor(background));
    QPainter painter(&image_);
    painter.setRenderHint(QPainter::Antialiasing, false);
    std::size_t begin = 0;
    for (const Run& run : runs_) {
        QPen pen(toQColor(run.colour));
        pen.setWidth(1);
        pen.setCosmetic(true);
        painter.setPen(pen);
        painter.drawLines(lines_.data() + begin, static_cast<int>(run.end - begin));
        begin = run.end;
    }
    painter.end();
    benchmark::DoNotOptimize(image_.constBits());
}
