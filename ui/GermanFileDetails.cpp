/*
 * Replaces the display text of a file model's size, type and date columns, and its column
 * headings, with German wording; other columns and roles pass through the identity proxy
 * unchanged. data() reads the raw facts from the QFileSystemModel underneath and hands them to
 * static formatters, which keep no state and need no model.
 */
#include "ui/GermanFileDetails.h"

#include <QDateTime>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLocale>

#include <array>

namespace {

// The index is the column number, so the order must match kSizeColumn, kTypeColumn and
// kDateColumn.
constexpr std::array<const char*, 4> kHeaders = { "Name", "Größe", "Typ", "Änderungsdatum" };
// Binary multiples, as Qt's own dialog counts them.
constexpr std::array<const char*, 7> kSizeUnits
    = { "Byte", "KiB", "MiB", "GiB", "TiB", "PiB", "EiB" };

} // namespace

GermanFileDetails::GermanFileDetails(QObject* parent)
    : QIdentityProxyModel(parent)
{
}

QVariant GermanFileDetails::data(const QModelIndex& index, int role) const
{
    // Null when no source is set or it is another kind of model; the proxy's own answer is used
    // then.
    const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
    if (role != Qt::DisplayRole || files == nullptr || index.column() < kSizeColumn
        || index.column() > kDateColumn)
        return QIdentityProxyModel::data(index, role);
    // The index belongs to this proxy, and the file model can only be asked with one of its own.
    const QModelIndex source = mapToSource(index);
    if (index.column() == kSizeColumn)
        return files->isDir(source) ? QString() : sizeText(files->size(source));
    if (index.column() == kTypeColumn)
        return typeName(files->fileInfo(source));
    return dateText(files->lastModified(source));
}

QVariant GermanFileDetails::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0
        && section < static_cast<int>(kHeaders.size()))
        return QString::fromUtf8(kHeaders[static_cast<std::size_t>(section)]);
    return QIdentityProxyModel::headerData(section, orientation, role);
}

QString GermanFileDetails::sizeText(qint64 bytes)
{
    const QLocale numbers = QLocale::system();
    if (bytes < 1024)
        return numbers.toString(bytes) + QStringLiteral(" Byte");
    double value = static_cast<double>(bytes);
    std::size_t unit = 0;
    // 1572864 bytes are divided twice, giving 1.5 with unit 2, "MiB". The second condition keeps
    // unit inside kSizeUnits.
    while (value >= 1024 && unit + 1 < kSizeUnits.size()) {
        value /= 1024;
        ++unit;
    }
    return numbers.toString(value, 'f', 2) + QLatin1Char(' ')
        + QString::fromLatin1(kSizeUnits[unit]);
}

QString GermanFileDetails::typeName(const QFileInfo& info)
{
    // Asked before isDir(), since a root is a directory too and would become "Ordner".
    if (info.isRoot())
        return QStringLiteral("Laufwerk");
    if (info.isDir())
        return QStringLiteral("Ordner");
    const QString suffix = info.suffix();
    if (suffix.compare(QLatin1String("pmo"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Zozazurozi-Befehlsdatei");
    if (suffix.isEmpty())
        return QStringLiteral("Datei");
    // suffix() is the part after the last dot, so "a.tar.gz" gives "GZ-Datei".
    return suffix.toUpper() + QStringLiteral("-Datei");
}

QString GermanFileDetails::dateText(const QDateTime& changed)
{
    if (!changed.isValid())
        return {};
    return QLocale(QLocale::German, QLocale::Germany)
        .toString(changed, QStringLiteral("dd.MM.yy HH:mm"));
}
