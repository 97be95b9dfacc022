#include "ui/RowHeader.h"

#include <QAbstractItemModel>

RowHeader::RowHeader(QWidget* parent)
    : QHeaderView(Qt::Vertical, parent)
{
}

bool RowHeader::followRemovedRows(QAbstractItemModel* model)
{
    if (model == nullptr || model != this->model())
        return false;
    if (!disconnect(model, SIGNAL(rowsRemoved(QModelIndex, int, int)), this,
                    SLOT(_q_sectionsRemoved(QModelIndex, int, int))))
        return false;
    // A model set on the header since is Qt's again to follow.
    connect(model, &QAbstractItemModel::rowsRemoved, this,
            [this, model](const QModelIndex& parent, int first, int last) {
                if (model == this->model())
                    rowsRemoved(parent, first, last);
            });
    return true;
}

void RowHeader::rowsRemoved(const QModelIndex& parent, int first, int last)
{
    if (parent.isValid())
        return;
    // Rows gone from the end leave the sections before them as they were: the header drops as
    // many from its end as the model has rows fewer (hidden or moved sections among them
    // included), without the pass over those that stay that its count of all sections makes.
    const int rows = model()->rowCount(parent);
    if (first == rows) {
        if (rows > 0)
            initializeSections(rows - 1, rows - 1);
        else
            initializeSections();
        return;
    }
    QMetaObject::invokeMethod(this, "_q_sectionsRemoved", Qt::DirectConnection,
                              Q_ARG(QModelIndex, parent), Q_ARG(int, first), Q_ARG(int, last));
}
