#include "ui/Anchors.h"

#include <QWidget>

namespace {

// One axis: a control tied to both edges grows with the parent, one tied only to the far edge
// moves with it, any other keeps its place.
void anchorAxis(int& start, int& length, bool nearEdge, bool farEdge, int growth)
{
    if (nearEdge && farEdge)
        length += growth;
    else if (farEdge)
        start += growth;
}

} // namespace

void Anchors::add(QWidget* control, Qt::Edges edges, QSize parentDesignSize)
{
    entries_.push_back({ control, edges, control->geometry(), parentDesignSize });
}

void Anchors::apply() const
{
    for (const Entry& e : entries_) {
        const QWidget* parent = e.control->parentWidget();
        if (parent == nullptr)
            continue;
        e.control->setGeometry(anchoredGeometry(e.design, e.edges, e.parentDesign, parent->size()));
    }
}

QRect Anchors::anchoredGeometry(QRect design, Qt::Edges edges, QSize parentDesign, QSize parentNow)
{
    int x = design.x();
    int y = design.y();
    int w = design.width();
    int h = design.height();
    anchorAxis(x, w, edges.testFlag(Qt::LeftEdge), edges.testFlag(Qt::RightEdge),
               parentNow.width() - parentDesign.width());
    anchorAxis(y, h, edges.testFlag(Qt::TopEdge), edges.testFlag(Qt::BottomEdge),
               parentNow.height() - parentDesign.height());
    return QRect(x, y, qMax(0, w), qMax(0, h));
}
