#include "ui/CommandTableModel.h"

#include "commands/ColourNames.h"
#include "commands/Pumoliste_U.h"
#include "commands/TableRow.h"
#include "document/DrawingDocument.h"

#include <QString>

#include <algorithm>
#include <array>
#include <climits>
#include <exception>

namespace {

constexpr std::array<const char*, CommandTableModel::kColumns> kHeaders
    = { "", "Befehl", "Farbe", "Stift" };

} // namespace

CommandTableModel::CommandTableModel(std::shared_ptr<const DrawingDocument> document,
                                     QObject* parent)
    : QAbstractTableModel(parent)
    , document_(std::move(document))
{
}

void CommandTableModel::showCommands(std::size_t n)
{
    const int before = rowsShowing(shown_);
    const int after = rowsShowing(n);
    // One command more or less, as "Ausführen" and "Rückgängig" make, is one row more or less:
    // telling the view just that spares its header a pass over a million rows, which a reset
    // costs.
    if (shown_ > 0 && n == shown_ + 1 && after == before + 1) {
        beginInsertRows({}, before, before);
        shown_ = n;
        endInsertRows();
    } else if (n > 0 && n + 1 == shown_ && after + 1 == before) {
        beginRemoveRows({}, after, after);
        shown_ = n;
        endRemoveRows();
    } else {
        beginResetModel();
        shown_ = n;
        endResetModel();
        return;
    }
    // The rows kept may stand for other commands now (a list replaced by one a command longer).
    emit dataChanged(index(0, 0), index(after - 1, kColumns - 1));
}

void CommandTableModel::changed(std::size_t firstRow)
{
    const std::size_t n = document_->list().count();
    if (firstRow < std::min(shown_, n) || (n > shown_ && firstRow != shown_)
        || (n < shown_ && firstRow != n)) {
        // Rows that stay read otherwise now.
        showCommands(n);
        return;
    }
    if (n == shown_)
        return;
    const int before = rowsShowing(shown_);
    const int after = rowsShowing(n);
    // The empty row stands for no command; it is the first command's row once there is one.
    if (after > before) {
        beginInsertRows({}, before, after - 1);
        shown_ = n;
        endInsertRows();
    } else if (after < before) {
        beginRemoveRows({}, after, before - 1);
        shown_ = n;
        endRemoveRows();
    } else {
        shown_ = n;
    }
    if (n == 0 || before == 1)
        emit dataChanged(index(0, 0), index(0, kColumns - 1));
}

int CommandTableModel::rowsShowing(std::size_t n)
{
    // A view counts rows in int; a list longer than that shows its first INT_MAX commands.
    constexpr std::size_t kMaxRows = INT_MAX;
    return static_cast<int>(std::max<std::size_t>(1, std::min(n, kMaxRows)));
}

void CommandTableModel::setDecimalSeparator(char separator)
{
    decimalSeparator_ = separator;
    if (shown_ > 0)
        emit dataChanged(index(0, 1), index(rowCount() - 1, 1));
}

int CommandTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : rowsShowing(shown_);
}

int CommandTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kColumns;
}

QVariant CommandTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(index.column() == 0 ? Qt::AlignRight | Qt::AlignVCenter
                                                       : Qt::AlignLeft | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    try {
        return cellText(static_cast<std::size_t>(index.row()), index.column());
    } catch (const std::exception&) {
        // A row that cannot be formatted stays empty; the table is only a display.
        return {};
    }
}

QString CommandTableModel::cellText(std::size_t row, int column) const
{
    if (column == 0)
        return QString::fromStdString(rowNumberText(row + 1));
    // Records are read only while they exist; the list may have shrunk since the last rebuild.
    const tpumoliste& liste = document_->list();
    if (row >= shown_ || row >= liste.count())
        return {};
    // Only the asked cell's text, made by the same functions as every other reader's rows, pen
    // rule included.
    const tbefehl& record = liste.record(row);
    switch (column) {
    case 1:
        return QString::fromStdString(commandText(record, decimalSeparator_));
    case 2:
        return QString::fromStdString(colourName(record.farbe));
    case 3:
        return QString::fromStdString(penText(penFlagSet(record)));
    default:
        return {};
    }
}

QVariant CommandTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal && section >= 0 && section < kColumns)
        return QString::fromUtf8(kHeaders[static_cast<std::size_t>(section)]);
    if (orientation == Qt::Vertical)
        return QString::fromStdString(rowNumberText(static_cast<std::size_t>(section) + 1));
    return {};
}

Qt::ItemFlags CommandTableModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // The row numbers form the fixed first column: shown, never selected.
    if (index.column() == 0)
        return Qt::ItemIsEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}
