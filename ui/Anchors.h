#pragma once

#include <QRect>
#include <QSize>

#include <vector>

class QWidget;

// Keeps controls at fixed distances from the edges of their parents, as the layout's anchors
// say. Each control is recorded with its design geometry and its parent's design size; apply()
// places every control again from its parent's current size. Parents must be added before
// their children, so that a child sees its parent's new size.
class Anchors
{
public:
    void add(QWidget* control, Qt::Edges edges, QSize parentDesignSize);
    void apply() const;

    static QRect anchoredGeometry(QRect design, Qt::Edges edges, QSize parentDesign,
                                  QSize parentNow);

private:
    struct Entry
    {
        QWidget* control;
        Qt::Edges edges;
        QRect design;
        QSize parentDesign;
    };
    std::vector<Entry> entries_;
};
