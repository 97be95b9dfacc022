#include "ui/TPaintBox.h"

#include <QPainter>

TPaintBox::TPaintBox(QWidget* parent)
    : QWidget(parent)
{
    // The owner's picture covers the whole area, so nothing behind it needs painting.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TPaintBox::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    if (OnPaint)
        OnPaint(painter);
}
