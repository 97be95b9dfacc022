#pragma once

#include <QStyledItemDelegate>

// Draws the command table's cells with a padding of one pixel on the side where the text starts
// (the far side needs none: every glyph's advance ends in its own side bearing), so that the
// texts fit the narrow columns of the layout; the fixed first column (cells that cannot be
// selected) is grey like the header, and its row numbers are drawn narrower where they would
// not fit, never cut. A text that is still wider than its cell shows whole in a tooltip.
class CommandCellDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    static constexpr int kPadding = 1;

    explicit CommandCellDelegate(QObject* parent = nullptr);

    // The width a cell of the given width leaves for its text.
    static int textRoom(int cellWidth) { return cellWidth - kPadding; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;
};
