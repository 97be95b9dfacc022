#pragma once

#include <QHeaderView>

// The command table's vertical header, which follows rows taken back at the table's end by its
// own count of the model's rows: Qt's handling of removed rows walks every section left, a
// million for a million commands, where dropping the last sections is all there is to do.
class RowHeader : public QHeaderView
{
    Q_OBJECT

public:
    explicit RowHeader(QWidget* parent = nullptr);

    // Takes over from Qt's own handling of rows removed from the model; false where this Qt
    // offers none to take over from (Qt's handling stays then).
    bool followRemovedRows(QAbstractItemModel* model);

private:
    void rowsRemoved(const QModelIndex& parent, int first, int last);
};
