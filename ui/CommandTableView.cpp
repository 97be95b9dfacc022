#include "ui/CommandTableView.h"

#include "ui/RowHeader.h"
#include "ui/SteadyScrollBar.h"

#include <QAbstractItemModel>

#include <algorithm>

CommandTableView::CommandTableView(QWidget* parent)
    : QTableView(parent)
{
    setVerticalScrollBar(new SteadyScrollBar(Qt::Vertical, this));
    setVerticalHeader(rowHeader_ = new RowHeader(this));
}

void CommandTableView::setModel(QAbstractItemModel* model)
{
    if (this->model() != nullptr)
        disconnect(this->model(), nullptr, this, nullptr);
    QTableView::setModel(model);
    whole_ = true;
    if (model == nullptr)
        return;
    rowHeader_->followRemovedRows(model);
    connect(model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int) { rowsChangeFrom(first); });
    connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex&, int first, int) { rowsChangeFrom(first); });
    // Rows whose data changed while a layout is pending are repainted by nothing but that
    // layout's repaint of every row.
    connect(model, &QAbstractItemModel::dataChanged, this, [this] {
        if (firstChanged_ >= 0)
            whole_ = true;
    });
    const auto whole = [this] { whole_ = true; };
    connect(model, &QAbstractItemModel::modelReset, this, whole);
    connect(model, &QAbstractItemModel::layoutChanged, this, whole);
    connect(model, &QAbstractItemModel::rowsMoved, this, whole);
    connect(model, &QAbstractItemModel::columnsInserted, this, whole);
    connect(model, &QAbstractItemModel::columnsRemoved, this, whole);
}

void CommandTableView::rowsChangeFrom(int row)
{
    firstChanged_ = firstChanged_ < 0 ? row : std::min(firstChanged_, row);
}

void CommandTableView::doItemsLayout()
{
    const int first = firstChanged_;
    firstChanged_ = -1;
    QWidget* area = viewport();
    if (first < 0 || whole_ || model() == nullptr || !area->updatesEnabled()) {
        whole_ = false;
        QTableView::doItemsLayout();
        return;
    }
    // The scroll bars take the new row count first, so that scrolling to the newest row moves
    // the rows on the screen and repaints only what it uncovers.
    updateGeometries();
    // Then the layout itself, which finds nothing left to change, without its repaint of every
    // row.
    area->setAttribute(Qt::WA_UpdatesDisabled, true);
    QTableView::doItemsLayout();
    area->setAttribute(Qt::WA_UpdatesDisabled, false);
    // From where the first changed row begins now; a row taken back has gone, and the rows left
    // end where it began.
    const int rows = model()->rowCount(rootIndex());
    int top = 0;
    if (first < rows)
        top = rowViewportPosition(first);
    else if (rows > 0)
        top = rowViewportPosition(rows - 1) + rowHeight(rows - 1);
    top = std::max(top, 0);
    if (top < area->height())
        area->update(0, top, area->width(), area->height() - top);
}
