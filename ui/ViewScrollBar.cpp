#include "ui/ViewScrollBar.h"

#include <QStyle>
#include <QStyleOptionSlider>

namespace {

// Styles draw the slider's outline a pixel beyond the place they give for it, and on a screen of
// more than one pixel per unit somewhat more.
constexpr int kOutline = 2;

} // namespace

ViewScrollBar::ViewScrollBar(Qt::Orientation orientation, QWidget* parent)
    : QScrollBar(orientation, parent)
{
}

QRect ViewScrollBar::sliderRect() const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    return style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this);
}

void ViewScrollBar::sliderChange(SliderChange change)
{
    // A new range or step changes the slider's length, and the orientation the whole bar.
    if (change != SliderValueChange || shownSlider_.isEmpty()) {
        QScrollBar::sliderChange(change);
        return;
    }
    const QRect now = sliderRect();
    update(shownSlider_.united(now).adjusted(-kOutline, -kOutline, kOutline, kOutline));
    shownSlider_ = now;
}

void ViewScrollBar::paintEvent(QPaintEvent* event)
{
    shownSlider_ = sliderRect();
    QScrollBar::paintEvent(event);
}
