/*
 * Fits a picture and its caption onto one page and prints them, and makes the caption's text and
 * the proposed path of a PDF. printPicture works in two coordinate systems: it lays out in the
 * printer's pixels, draws the replayed lines in the picture's own coordinates under a transform
 * and a clip, and goes back to the page for outline and caption. Failures at the start and at the
 * end of painting are thrown.
 */
#include "ui/PicturePrint.h"

#include "commands/Pumoliste_U.h"
#include "ui/PrintedLines.h"
#include "writers/DrawPicture.h"

#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>
#include <QPen>
#include <QPrinter>

#include <algorithm>
#include <stdexcept>

namespace {

// The caption's font: small, plain, and one that Debian's fonts-liberation provides.
QFont captionFont()
{
    QFont font(QStringLiteral("Liberation Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(9);
    return font;
}

} // namespace

PrintLayout layoutOnPage(const QSizeF& area, const QSizeF& picture, double captionHeight)
{
    // An area of 200 × 300, a picture of 400 × 400 and a caption of 20 leave 280 above; the scale
    // is min(0.5, 0.7) = 0.5, the picture 200 × 200 at top 40, the caption at 240. The picture's
    // sides must not be zero, as they divide here.
    const double above = std::max(0.0, area.height() - captionHeight);
    const double scale = std::min(area.width() / picture.width(), above / picture.height());
    const QSizeF size = picture * scale;
    const double left = (area.width() - size.width()) / 2;
    const double top = (area.height() - size.height() - captionHeight) / 2;
    return PrintLayout { QRectF(QPointF(left, top), size),
                         QRectF(left, top + size.height(), size.width(), captionHeight) };
}

QString printCaption(const QString& fileName, const QDate& date, std::size_t commands)
{
    QStringList parts;
    if (!fileName.isEmpty())
        parts << fileName;
    parts << date.toString(QStringLiteral("dd.MM.yyyy"));
    parts << (commands == 1
                  ? QStringLiteral("1 Befehl")
                  : QStringLiteral("%1 Befehle")
                        .arg(QLocale(QLocale::German).toString(static_cast<qulonglong>(commands))));
    return parts.join(QStringLiteral(" · "));
}

QString suggestedPdfPath(const QString& commandFile, const QString& lastFolder)
{
    // Only the last extension goes: "/a/stern.v2.pmo" gives "/a/stern.v2.pdf". A relative path, or
    // a name with nothing before its only dot, takes the fallback.
    const QFileInfo file(commandFile);
    if (!commandFile.isEmpty() && file.isAbsolute() && !file.completeBaseName().isEmpty())
        return file.dir().filePath(file.completeBaseName() + QStringLiteral(".pdf"));
    return QDir(lastFolder).filePath(QStringLiteral("Zozazurozi.pdf"));
}

void printPicture(QPrinter& printer, const RecordSource& records, const PictureSettings& settings,
                  const QString& caption)
{
    QPainter painter;
    if (!painter.begin(&printer))
        throw std::runtime_error(printer.outputFileName().isEmpty()
                                     ? "Der Drucker kann nicht geöffnet werden"
                                     : "Die Datei zum Drucken kann nicht geschrieben werden");
    painter.setRenderHint(QPainter::Antialiasing);
    const QFont font = captionFont();
    painter.setFont(font);
    // Measured for the printer, whose pixels the layout counts in; the screen's resolution would
    // give another line height.
    const QFontMetricsF metrics(font, &printer);
    // The caption stands a line's height below the picture.
    const double captionHeight = 2.5 * metrics.height();
    const QRectF area(QPointF(0, 0),
                      printer.pageLayout().paintRectPixels(printer.resolution()).size());
    const PrintLayout layout
        = layoutOnPage(area.size(), QSizeF(settings.width, settings.height), captionHeight);

    painter.save();
    painter.translate(layout.picture.topLeft());
    painter.scale(layout.picture.width() / settings.width,
                  layout.picture.height() / settings.height);
    const QRectF frame(0, 0, settings.width, settings.height);
    painter.setClipRect(frame);
    painter.fillRect(frame, QColor::fromRgb(toArgb(settings.background)));
    PrintedLines lines(painter);
    tpumoliste liste;
    drawStreamedPicture(liste, settings, records, RedrawObservers { &lines, nullptr },
                        PictureUse::observersOnly);
    // The outline and the caption are in page coordinates, and the caption lies outside the clip.
    painter.restore();

    // A hairline round the drawing area shows on white paper where the picture ends.
    painter.setPen(QPen(QColor(0xc0, 0xc0, 0xc0), 0));
    painter.drawRect(layout.picture);
    painter.setPen(Qt::black);
    // The box is 2.5 lines high and the text sits at its bottom, so about 1.5 lines stay free
    // above it.
    painter.drawText(layout.caption, Qt::AlignHCenter | Qt::AlignBottom, caption);
    if (!painter.end())
        throw std::runtime_error("Das Drucken ist fehlgeschlagen");
}
