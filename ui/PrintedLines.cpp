#include "ui/PrintedLines.h"

#include "platform/Colors.h"

#include <QLineF>
#include <QPen>

PrintedLines::PrintedLines(QPainter& painter)
    : LineObserver(Reach::linesTouchingThePicture)
    , painter_(painter)
{
}

void PrintedLines::lineDrawn(TPoint from, TPoint to, TColor colour)
{
    // A drawing has long runs in one colour; a new pen only when it changes.
    if (!havePen_ || colour != colour_) {
        QPen pen(QColor::fromRgb(toArgb(colour)), 1.0, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
        painter_.setPen(pen);
        colour_ = colour;
        havePen_ = true;
    }
    painter_.drawLine(QLineF(from.x + 0.5, from.y + 0.5, to.x + 0.5, to.y + 0.5));
}
