#pragma once

#include "commands/RecordPieces.h"
#include "writers/PictureSettings.h"

#include <QDate>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <cstddef>

class QPrinter;

// Where a printed picture and its caption go on the page's printable area.
struct PrintLayout
{
    QRectF picture;
    QRectF caption;
};

// The picture as large as fits the area above a caption of captionHeight, keeping its shape,
// and the two together centred on the area; the caption as wide as the picture.
PrintLayout layoutOnPage(const QSizeF& area, const QSizeF& picture, double captionHeight);

// The line under a printed picture: the command file's name if there is one, the date and the
// number of commands ("stern.pmo · 16.12.2026 · 12 Befehle").
QString printCaption(const QString& fileName, const QDate& date, std::size_t commands);

// The PDF file the print dialog suggests: the command file's name with ".pdf" in its folder, or
// "Zozazurozi.pdf" in lastFolder for a drawing that has no file yet.
QString suggestedPdfPath(const QString& commandFile, const QString& lastFolder);

// Prints one page: the picture of the records, drawn with the settings, as vector lines from the
// same replay that draws the screen's picture, fitted into the printer's printable area with the
// caption under it. Throws std::runtime_error when the printer or its file cannot be opened.
void printPicture(QPrinter& printer, const RecordSource& records, const PictureSettings& settings,
                  const QString& caption);
