#pragma once

#include <QTableView>

class QAbstractItemModel;
class RowHeader;

// The command table's view. After rows come or go, Qt lays the view out anew and repaints every
// row it shows; rows appended or taken back at the list's end change nothing above them, so here
// only the rows from the first changed one down are repainted (scrolling repaints what it
// uncovers by itself). Any other change of the model or the view repaints it whole, as before.
// Its vertical scroll bar repaints only when its handle moves; its vertical header drops rows taken
// back without a pass over those that stay.
class CommandTableView : public QTableView
{
    Q_OBJECT

public:
    explicit CommandTableView(QWidget* parent = nullptr);

    void setModel(QAbstractItemModel* model) override;
    void doItemsLayout() override;

private:
    void rowsChangeFrom(int row);

    // The first row that came or went since the last layout, -1 for none.
    int firstChanged_ = -1;
    // Something else changed since: the layout repaints every row.
    bool whole_ = false;
    RowHeader* rowHeader_ = nullptr;
};
