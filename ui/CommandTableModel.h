#pragma once

#include <QAbstractTableModel>

#include <cstddef>

class tpumoliste;

// The command table over the list's records: row r shows command r + 1, formatted only when the
// view asks for it, so showing a long list costs no more than showing a short one. With no
// command shown the table keeps one empty row numbered '   1'.
class CommandTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    static constexpr int kColumns = 4;

    CommandTableModel(const tpumoliste& liste, QObject* parent = nullptr);

    // Shows the list's first n commands (0: the empty table).
    void showCommands(std::size_t n);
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

    const tpumoliste& liste_;
    std::size_t shown_ = 0;
    char decimalSeparator_ = '.';
};
