#pragma once

#include "platform/Colors.h"

#include <QRect>

class QPainter;
#include <QWidget>

#include <string_view>

// The 16-colour picker: 4 x 4 cells of 22 x 22 pixels. The left mouse button picks the
// foreground, any other button the background; while a button is held, every cell entered is
// picked in turn. Change() is emitted once for every change of either index made with the
// mouse; the setters change the indices silently.
class TColorGrid : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kCellSize = 22;
    static constexpr int kColumns = 4;

    explicit TColorGrid(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    int ForegroundIndex() const { return foregroundIndex_; }
    int BackgroundIndex() const { return backgroundIndex_; }
    void setForegroundIndex(int index);
    void setBackgroundIndex(int index);
    TColor ForegroundColor() const;
    TColor BackgroundColor() const;
    static TColor colour(int index);

signals:
    void Change();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int cellAt(QPoint position) const;
    QRect cellRect(int index) const;
    std::string_view markOf(int index) const;
    void drawFocusMark(QPainter& painter) const;
    void pick(int index);

    int foregroundIndex_ = 0;
    int backgroundIndex_ = 15;
    Qt::MouseButton heldButton_ = Qt::NoButton;
};
