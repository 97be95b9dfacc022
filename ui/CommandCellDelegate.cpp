/*
 * Paints table cells in two passes, background first and then the text by hand, and answers
 * tooltip requests for them. Both paths ask the model's flags whether a cell is fixed, and both
 * measure the text against the cell width less the padding, so a tooltip belongs to a text that
 * painting had to shorten.
 */
#include "ui/CommandCellDelegate.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

namespace {

bool isFixed(const QModelIndex& index)
{
    // An invalid index has no flags and so counts as fixed, which gives it no tooltip.
    return !index.flags().testFlag(Qt::ItemIsSelectable);
}

} // namespace

CommandCellDelegate::CommandCellDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
{
}

void CommandCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const
{
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    const QString text = cell.text;
    // With its text emptied, the style draws only the background and selection; otherwise the text
    // would appear twice.
    cell.text.clear();
    const bool selected = cell.state.testFlag(QStyle::State_Selected);
    QPalette::ColorRole textRole = selected ? QPalette::HighlightedText : QPalette::Text;
    if (isFixed(index)) {
        painter->fillRect(cell.rect, cell.palette.button());
        textRole = QPalette::ButtonText;
    } else {
        const QStyle* style = cell.widget != nullptr ? cell.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, cell.widget);
    }
    const bool fromLeft = !cell.displayAlignment.testFlag(Qt::AlignRight);
    const QRect room = cell.rect.adjusted(fromLeft ? kPadding : 0, 0, fromLeft ? 0 : -kPadding, 0);
    painter->save();
    painter->setFont(cell.font);
    painter->setPen(cell.palette.color(QPalette::Normal, textRole));
    const int width = cell.fontMetrics.horizontalAdvance(text);
    if (isFixed(index) && width > room.width()) {
        // A row number of 100000 or more: narrower digits rather than a cut one.
        painter->translate(room.left(), 0);
        // The rectangle keeps the unscaled width and starts at 0 because the painter is already
        // moved and squeezed: 40 pixels of digits in a room of 30 scale by 0.75 and fill it
        // exactly.
        painter->scale(static_cast<qreal>(room.width()) / width, 1.0);
        painter->drawText(QRect(0, room.top(), width, room.height()),
                          static_cast<int>(cell.displayAlignment), text);
    } else {
        // A text that fits is drawn as it is: cutting it would lay it out once more for nothing,
        // and the table draws every cell it shows after each command.
        painter->drawText(room, static_cast<int>(cell.displayAlignment),
                          width <= room.width()
                              ? text
                              : cell.fontMetrics.elidedText(text, Qt::ElideRight, room.width()));
    }
    // Undoes the shift and squeeze too, which would otherwise distort the cells painted next.
    painter->restore();
}

bool CommandCellDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                    const QStyleOptionViewItem& option, const QModelIndex& index)
{
    if (event == nullptr || view == nullptr || event->type() != QEvent::ToolTip)
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    const QString text = index.data(Qt::DisplayRole).toString();
    // In a cell 50 wide, a text of 49 still fits and one of 50 gets the tooltip.
    if (!isFixed(index)
        && option.fontMetrics.horizontalAdvance(text) > textRoom(option.rect.width()))
        QToolTip::showText(event->globalPos(), text, view, option.rect);
    else
        QToolTip::hideText();
    return true;
}
