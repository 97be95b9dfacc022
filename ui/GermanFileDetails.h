#pragma once

#include <QIdentityProxyModel>

class QDateTime;
class QFileInfo;

// The file dialog's columns in German whatever the system's language: Qt's file model takes the
// type names from the MIME database in the default locale's language, the dates and the sizes'
// units from the system locale. The sizes' numbers keep the system locale's decimal separator,
// as every number the program shows does.
class GermanFileDetails : public QIdentityProxyModel
{
    Q_OBJECT

public:
    static constexpr int kSizeColumn = 1;
    static constexpr int kTypeColumn = 2;
    static constexpr int kDateColumn = 3;

    explicit GermanFileDetails(QObject* parent = nullptr);

    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    static QString sizeText(qint64 bytes);
    static QString typeName(const QFileInfo& info);
    static QString dateText(const QDateTime& changed);
};
