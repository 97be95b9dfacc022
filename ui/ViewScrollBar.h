#pragma once

#include <QRect>
#include <QScrollBar>

// A scroll bar that turns the view. A step moves its slider by a pixel or two along a bar as long
// as the drawing area, but the plain scroll bar repaints its whole length for it, and everything
// behind it: at the window's full size that is Qt filling a column of nearly a thousand rows,
// split over its thread pool, on every step. This one repaints only where the slider was and
// where it is now; every other pixel of the bar is the same at every position.
class ViewScrollBar : public QScrollBar
{
    Q_OBJECT

public:
    explicit ViewScrollBar(Qt::Orientation orientation, QWidget* parent = nullptr);

    // Where the style puts the slider at the bar's current position.
    QRect sliderRect() const;

protected:
    void sliderChange(SliderChange change) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // The slider as the bar was last painted or marked for painting; empty while unknown.
    QRect shownSlider_;
};
