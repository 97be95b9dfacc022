/*
 * Paints the colour cells and turns mouse positions into cell indices. A press fixes which button
 * leads the drag, and moves with it still down go through cellAt() to pick(), which changes one of
 * the two indices, repaints and emits Change(). Painting reads the same two indices to mark the
 * chosen cells. cellAt() and cellRect() share one row-by-row numbering and must be changed
 * together.
 */
#include "ui/TColorGrid.h"

#include "commands/ColourNames.h"

#include <QColor>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

namespace {

constexpr int kCellCount = static_cast<int>(kGridColours.size());
// The division must leave no remainder, or the last cells would have no row.
constexpr int kRows = kCellCount / TColorGrid::kColumns;

bool isValidIndex(int index)
{
    return index >= 0 && index < kCellCount;
}

QColor toQColor(TColor c)
{
    // Red lies in the lowest byte: 0xFF8000 gives red 0, green 128 and blue 255.
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                  static_cast<int>((c >> 16) & 0xFF));
}

// Black text on light cells, white text on dark ones, so a mark can be read on every colour.
QColor markColourOn(TColor cell)
{
    const int red = static_cast<int>(cell & 0xFF);
    const int green = static_cast<int>((cell >> 8) & 0xFF);
    const int blue = static_cast<int>((cell >> 16) & 0xFF);
    // The weights add up to 1000, so the result stays within 0 to 255. Pure green gives 149 and
    // black text, pure red gives 76 and white text.
    const int luma = (299 * red + 587 * green + 114 * blue) / 1000;
    return luma >= 128 ? QColor(Qt::black) : QColor(Qt::white);
}

} // namespace

TColorGrid::TColorGrid(QWidget* parent)
    : QWidget(parent)
{
    // paintEvent() fills every cell, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_StaticContents);
    setFixedSize(sizeHint());
}

QSize TColorGrid::sizeHint() const
{
    return QSize(kColumns * kCellSize, kRows * kCellSize);
}

QSize TColorGrid::minimumSizeHint() const
{
    return sizeHint();
}

void TColorGrid::setForegroundIndex(int index)
{
    // An index outside the palette is ignored and the former choice stays.
    if (!isValidIndex(index))
        return;
    foregroundIndex_ = index;
    update();
}

void TColorGrid::setBackgroundIndex(int index)
{
    if (!isValidIndex(index))
        return;
    backgroundIndex_ = index;
    update();
}

TColor TColorGrid::ForegroundColor() const
{
    return colour(foregroundIndex_);
}

TColor TColorGrid::BackgroundColor() const
{
    return colour(backgroundIndex_);
}

TColor TColorGrid::colour(int index)
{
    // An index outside the palette yields black instead of a read past the array.
    return isValidIndex(index) ? kGridColours[static_cast<std::size_t>(index)] : clBlack;
}

void TColorGrid::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    QFont markFont = font();
    markFont.setPixelSize(10);
    markFont.setBold(true);
    painter.setFont(markFont);

    for (int index = 0; index < kCellCount; ++index) {
        const QRect cell = cellRect(index);
        const TColor c = colour(index);
        painter.fillRect(cell, toQColor(c));
        painter.setPen(QPen(Qt::darkGray));
        // With a pen one pixel wide, drawRect() covers one pixel more to the right and below than
        // the rectangle's size; the cut keeps the line inside its own cell.
        painter.drawRect(cell.adjusted(0, 0, -1, -1));

        const std::string_view mark = markOf(index);
        if (!mark.empty()) {
            painter.setPen(markColourOn(c));
            painter.drawText(cell, Qt::AlignCenter,
                             QString::fromLatin1(mark.data(), static_cast<qsizetype>(mark.size())));
        }
    }
    if (hasFocus())
        drawFocusMark(painter);
}

// A frame in the highlight colour round the grid, as the style marks a focused edit.
void TColorGrid::drawFocusMark(QPainter& painter) const
{
    painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
    painter.setBrush(Qt::NoBrush);
    // The pen is two pixels wide and centred on the line, so an inset of one pixel keeps the frame
    // inside the widget.
    painter.drawRect(rect().adjusted(1, 1, -1, -1));
}

void TColorGrid::mousePressEvent(QMouseEvent* event)
{
    // A second button pressed during a drag does not take over the drag.
    if (heldButton_ != Qt::NoButton) {
        event->accept();
        return;
    }
    // Set before pick(), which reads it to decide between foreground and background.
    heldButton_ = event->button();
    pick(cellAt(event->position().toPoint()));
    event->accept();
}

void TColorGrid::mouseMoveEvent(QMouseEvent* event)
{
    if (heldButton_ == Qt::NoButton || !(event->buttons() & heldButton_)) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    pick(cellAt(event->position().toPoint()));
    event->accept();
}

void TColorGrid::mouseReleaseEvent(QMouseEvent* event)
{
    // Only the button that began the drag ends it.
    if (event->button() != heldButton_) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    heldButton_ = Qt::NoButton;
    event->accept();
}

int TColorGrid::cellAt(QPoint position) const
{
    // A pointer outside the grid counts as over the nearest edge cell.
    const int column = std::clamp(position.x(), 0, kColumns * kCellSize - 1) / kCellSize;
    const int row = std::clamp(position.y(), 0, kRows * kCellSize - 1) / kCellSize;
    // The point (50, 30) lies in column 2 and row 1, which gives index 6.
    return row * kColumns + column;
}

QRect TColorGrid::cellRect(int index) const
{
    // The inverse of cellAt(): index 6 begins at (44, 22).
    return QRect((index % kColumns) * kCellSize, (index / kColumns) * kCellSize, kCellSize,
                 kCellSize);
}

std::string_view TColorGrid::markOf(int index) const
{
    const bool isForeground = index == foregroundIndex_;
    const bool isBackground = index == backgroundIndex_;
    if (isForeground && isBackground)
        return "VH";
    if (isForeground)
        return "VG";
    if (isBackground)
        return "HG";
    return {};
}

void TColorGrid::pick(int index)
{
    int& target = heldButton_ == Qt::LeftButton ? foregroundIndex_ : backgroundIndex_;
    // Moves within one cell end here, so they neither repaint nor emit Change().
    if (target == index)
        return;
    target = index;
    update();
    emit Change();
}
