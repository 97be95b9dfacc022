#pragma once

#include <QPointer>
#include <QRect>
#include <QScrollBar>

// A scroll bar that repaints only when a change of its range or position changes what it shows.
// A table of a million rows moves its handle by a pixel only every few thousand rows, yet every
// row added or taken back would repaint the whole bar, which the style draws in many small
// translucent spans (slow enough that Qt hands them to other threads). A row added to a table
// that shows its end first grows the range and then moves to the new end, so the look is
// compared when the window is about to paint, not at each step.
class SteadyScrollBar : public QScrollBar
{
    Q_OBJECT

public:
    explicit SteadyScrollBar(Qt::Orientation orientation, QWidget* parent = nullptr);

    bool eventFilter(QObject* watched, QEvent* event) override;

protected:
    void sliderChange(SliderChange change) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // What a range or position decides of the bar's look: where its handle stands, and whether
    // it stands at either end of the range.
    struct Look
    {
        QRect handle;
        bool atMinimum = false;
        bool atMaximum = false;
        bool empty = false;
        bool operator==(const Look&) const = default;
    };
    Look look() const;

    // The look last painted; none before the first paint.
    bool painted_ = false;
    Look shown_ {};
    // The window this bar waits on to compare its look before it paints, if any.
    QPointer<QWidget> waitingOn_;
};
