#pragma once

#include <QStyledItemDelegate>

// Draws the command table's cells with a padding of one pixel, so that the texts fit the narrow
// columns of the layout; the fixed first column (cells that cannot be selected) is grey like the
// header. A text that is still wider than its cell shows whole in a tooltip.
class CommandCellDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    static constexpr int kPadding = 1;

    explicit CommandCellDelegate(QObject* parent = nullptr);

    // The width a cell of the given width leaves for its text.
    static int textRoom(int cellWidth) { return cellWidth - 2 * kPadding; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;
};
