#include "ui/SteadyScrollBar.h"

#include <QCoreApplication>
#include <QEvent>
#include <QStyle>
#include <QStyleOptionSlider>

SteadyScrollBar::SteadyScrollBar(Qt::Orientation orientation, QWidget* parent)
    : QScrollBar(orientation, parent)
{
}

SteadyScrollBar::Look SteadyScrollBar::look() const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    Look l;
    l.handle
        = style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this);
    l.atMinimum = option.sliderValue == option.minimum;
    l.atMaximum = option.sliderValue == option.maximum;
    l.empty = option.minimum == option.maximum;
    return l;
}

void SteadyScrollBar::sliderChange(SliderChange change)
{
    // A bar that shows itself only while it moves shows every change.
    if (!painted_ || !isVisible()
        || style()->styleHint(QStyle::SH_ScrollBar_Transient, nullptr, this)) {
        QScrollBar::sliderChange(change);
        return;
    }
    if (waitingOn_ == window() || look() == shown_)
        return;
    if (waitingOn_ != nullptr)
        waitingOn_->removeEventFilter(this);
    // Whatever else changes, the window is asked to paint, and this bar looks again first.
    waitingOn_ = window();
    waitingOn_->installEventFilter(this);
    QCoreApplication::postEvent(waitingOn_, new QEvent(QEvent::UpdateRequest),
                                Qt::LowEventPriority);
}

bool SteadyScrollBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == waitingOn_ && event->type() == QEvent::UpdateRequest) {
        waitingOn_->removeEventFilter(this);
        waitingOn_ = nullptr;
        if (look() != shown_)
            update();
    }
    return QScrollBar::eventFilter(watched, event);
}

void SteadyScrollBar::paintEvent(QPaintEvent* event)
{
    // While a change waits for the window, a paint may be one into a picture (a grab), not the
    // screen's.
    if (waitingOn_ == nullptr) {
        shown_ = look();
        painted_ = true;
    }
    QScrollBar::paintEvent(event);
}
