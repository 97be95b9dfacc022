#include "ui/NewestRowFollower.h"

#include <QAbstractItemView>
#include <QScrollBar>

NewestRowFollower::NewestRowFollower(QAbstractItemView* view)
    : QObject(view)
{
    QScrollBar* bar = view->verticalScrollBar();
    // A new range comes before the position is bounded to it, so the end is still known here.
    connect(bar, &QAbstractSlider::rangeChanged, this, [this, bar](int, int maximum) {
        if (following_)
            bar->setValue(maximum);
    });
    connect(bar, &QAbstractSlider::valueChanged, this,
            [this, bar](int value) { following_ = value >= bar->maximum(); });
}
