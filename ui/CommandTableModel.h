#pragma once

#include "document/DrawingObserver.h"

#include <QAbstractTableModel>

#include <cstddef>
#include <memory>

class DrawingDocument;

// The command table over the list's records: row r shows command r + 1, formatted only when the
// view asks for it, so showing a long list costs no more than showing a short one. With no
// command shown the table keeps one empty row numbered '   1'. As an observer of the drawing it
// follows each change by the rows that changed: appended rows are inserted, taken back ones
// removed, so the view never passes over the rows that stay.
class CommandTableModel : public QAbstractTableModel, public DrawingObserver
{
    Q_OBJECT

public:
    static constexpr int kColumns = 4;

    // Shares the document, which thus outlives the table.
    CommandTableModel(std::shared_ptr<const DrawingDocument> document, QObject* parent = nullptr);

    // Shows the list's first n commands (0: the empty table).
    void showCommands(std::size_t n);
    // The list's records from firstRow on are new or gone.
    void changed(std::size_t firstRow) override;
    void setDecimalSeparator(char separator);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    // The rows that show n commands: at least the one empty row.
    static int rowsShowing(std::size_t n);
    QString cellText(std::size_t row, int column) const;

    const std::shared_ptr<const DrawingDocument> document_;
    std::size_t shown_ = 0;
    char decimalSeparator_ = '.';
};
