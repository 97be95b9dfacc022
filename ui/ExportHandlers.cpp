// The commands that take the drawing out of the window: its picture as PNG or SVG, its 3D path
// as a model for printing, and a printed page. All of them draw with the writers that pmo-render
// uses, from the window's records and view, and leave the picture on the screen as it is.

#include "ui/Vezodoziri3_U.h"

#include "commands/NumberFormat.h"
#include "ui/ModelExportJob.h"
#include "ui/PicturePrint.h"
#include "ui/TFileDialog.h"
#include "writers/MeshExport.h"
#include "writers/ModelExtent.h"
#include "writers/ObjWriter.h"
#include "writers/OutputFile.h"
#include "writers/OutputFormats.h"
#include "writers/PictureFile.h"
#include "writers/PrintModelFile.h"
#include "writers/StlWriter.h"

#include <QAction>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QPrinter>

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace {

std::string toBytes(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

// The formats the export dialog offers for one kind of output, in their order.
std::vector<const OutputFormatInfo*> offered(OutputFormatInfo::Kind kind)
{
    std::vector<const OutputFormatInfo*> formats;
    for (const OutputFormatInfo& info : kOutputFormats)
        if (info.kind == kind && info.place > 0)
            formats.push_back(&info);
    std::sort(
        formats.begin(), formats.end(),
        [](const OutputFormatInfo* a, const OutputFormatInfo* b) { return a->place < b->place; });
    return formats;
}

QString filtersOf(const std::vector<const OutputFormatInfo*>& formats)
{
    QStringList filters;
    for (const OutputFormatInfo* info : formats)
        filters << QString::fromUtf8(info->dialogFilter.data(),
                                     static_cast<qsizetype>(info->dialogFilter.size()));
    return filters.join(QStringLiteral(";;"));
}

// The offered format of the name, if its extension is one; a name without one is saved in the
// first kind offered.
const OutputFormatInfo& chosenFormat(QString& path,
                                     const std::vector<const OutputFormatInfo*>& formats)
{
    if (const std::optional<OutputFormat> format = formatOfPath(toBytes(path)))
        for (const OutputFormatInfo* info : formats)
            if (info->format == *format)
                return *info;
    const std::string_view extension = formats.front()->extensions.front();
    path += QString::fromLatin1(extension.data(), static_cast<qsizetype>(extension.size()));
    return *formats.front();
}

// The records of the window's list, handed out block by block as pmo-render hands out a file's.
RecordSource recordsOf(const tpumoliste& liste)
{
    return [&liste](const RecordSink& take) { liste.records().forEachBlock(take); };
}

// A list of its own with the window's records: the mesh writers draw into the list they are
// given, and the window's picture must stay as it is.
void copyRecords(const tpumoliste& from, tpumoliste& to)
{
    from.records().forEachBlock([&to](const tbefehl* records, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i)
            to.anfuegen(records[i]);
    });
}

// The OBJ's material file: the same name with the extension .mtl.
QString materialPathFor(const QString& objPath)
{
    const QFileInfo info(objPath);
    return info.dir().filePath(info.completeBaseName() + QStringLiteral(".mtl"));
}

// The command file's name for the print's caption, when the list has been opened or saved.
QString shownFileName(const std::string& dateiname)
{
    const QString path = QFile::decodeName(QByteArray::fromStdString(dateiname));
    return QFileInfo(path).isAbsolute() ? QFileInfo(path).fileName() : QString();
}

ModelExtent sizeOf(const ModelLayout& layout)
{
    return ModelExtent { layout.size[0], layout.size[1], layout.size[2] };
}

} // namespace

PictureSettings TForm1::pictureSettings() const
{
    PictureSettings settings;
    settings.width = pumoliste.Width();
    settings.height = pumoliste.Height();
    const View view = View::of(pumo, pumoliste.zoom);
    settings.view = view.axes;
    settings.zoom = view.zoom;
    settings.background = pumoliste.hg;
    settings.glyph = pumoliste.sichtbar;
    return settings;
}

bool TForm1::refuseEmptyDrawing(const QString& what)
{
    if (pumoliste.count() > 0)
        return false;
    dialogs().showMessage(this, QStringLiteral("Information"),
                          QStringLiteral("Die Zeichnung ist leer: es gibt noch nichts zu %1.\n"
                                         "Führe zuerst Befehle aus oder öffne eine Datei.")
                              .arg(what),
                          QMessageBox::Information);
    return true;
}

std::optional<QString> TForm1::askExportName(const QString& filters)
{
    SaveDialog1->Filter = filters;
    const std::optional<QString> chosen = SaveDialog1->Execute(dialogs(), this, fileFolder_);
    if (chosen)
        fileFolder_ = QFileInfo(QFileInfo(*chosen).absoluteFilePath()).absolutePath();
    return chosen;
}

bool TForm1::mayReplace(const QStringList& paths)
{
    QStringList existing;
    for (const QString& path : paths) {
        const QFileInfo info(path);
        if (info.exists() || info.isSymLink())
            existing << info.fileName();
    }
    if (existing.isEmpty())
        return true;
    const QString folder = QDir::toNativeSeparators(QFileInfo(paths.front()).absolutePath());
    const QString text = existing.size() == 1
        ? QStringLiteral("Die Datei „%1“ gibt es schon im Ordner „%2“.\n"
                         "Soll sie ersetzt werden?")
              .arg(existing.front(), folder)
        : QStringLiteral("Die Dateien „%1“ gibt es schon im Ordner „%2“.\n"
                         "Sollen sie ersetzt werden?")
              .arg(existing.join(QStringLiteral("“ und „")), folder);
    return dialogs().ask(this,
                         { QStringLiteral("Datei ersetzen?"), text, QStringLiteral("Ersetzen"),
                           QStringLiteral("Abbrechen") });
}

void TForm1::showExportFailure(const QString& path, const std::string& failure)
{
    showException(
        std::runtime_error(QStringLiteral("%1 kann nicht gespeichert werden: %2")
                               .arg(QFileInfo(path).fileName(), QString::fromStdString(failure))
                               .toStdString()));
}

void TForm1::Bildspeichern1Click()
{
    if (refuseEmptyDrawing(QStringLiteral("speichern")))
        return;
    const auto formats = offered(OutputFormatInfo::Kind::picture);
    const std::optional<QString> chosen = askExportName(filtersOf(formats));
    if (!chosen)
        return;
    QString path = *chosen;
    const PictureFormat format = chosenFormat(path, formats).picture;
    if (!mayReplace({ path }))
        return;
    const std::string failure
        = writePictureFile(recordsOf(pumoliste), pictureSettings(), format, toBytes(path));
    if (!failure.empty())
        showExportFailure(path, failure);
}

void TForm1::Modellspeichern1Click()
{
    if (refuseEmptyDrawing(QStringLiteral("speichern")))
        return;
    const auto formats = offered(OutputFormatInfo::Kind::model);
    const std::optional<QString> chosen = askExportName(filtersOf(formats));
    if (!chosen)
        return;
    QString path = *chosen;
    const OutputFormatInfo& format = chosenFormat(path, formats);
    // An OBJ brings its material file, which is replaced with it.
    if (!mayReplace(format.materialFile ? QStringList { path, materialPathFor(path) }
                                        : QStringList { path }))
        return;
    // pmo-render's defaults: the drawing as it was drawn, not as the view turns it.
    const PictureSettings picture;
    tpumoliste model;
    copyRecords(pumoliste, model);
    // One replay gives the strokes that both the check and the printable model need.
    const PrintStrokes strokes = collectPrintStrokes(movesOf(model, picture));
    if (!hasPrintableLine(strokes)) {
        dialogs().showMessage(this, QStringLiteral("Information"),
                              QStringLiteral("Die Zeichnung hat keine gezeichnete Linie, aus der "
                                             "ein 3D-Modell werden kann."),
                              QMessageBox::Information);
        return;
    }
    // The path's own lines; a solid is made of tubes along them.
    if (!isSolid(format.format)) {
        if (saveObjModel(model, picture, path))
            showModelSize(path, objExtent(toBytes(path)), 0);
        return;
    }
    const std::optional<TubeSettings> tubes = dialogs().chooseModelOptions(this);
    if (!tubes)
        return;
    // A 3MF's facets keep their pen colours, for printers with several colours.
    const std::optional<PrintModel> printable
        = ModelExportJob::run(this, strokes, *tubes, format.colours);
    if (!printable)
        return; // cancelled: nothing written
    if (printable->tooMuchWork) {
        showExportFailure(path, tooMuchWorkText());
        return;
    }
    if (printable->tooLarge) {
        showExportFailure(path, "Das Modell wäre größer als 100 m; wähle einen kleineren Maßstab");
        return;
    }
    if (saveSolidModel(*printable, format.solid, path))
        showModelSize(path, sizeOf(printable->layout), printable->leftOut, &printable->layout,
                      &*printable);
}

bool TForm1::saveObjModel(tpumoliste& model, const PictureSettings& picture, const QString& path)
{
    const QString materialPath = materialPathFor(path);
    const std::string materialFile = toBytes(QFileInfo(materialPath).fileName());
    std::vector<TColor> colours;
    // Both new or both as they were: an OBJ must not name materials its file lacks.
    const PairFailure failure = writeOutputFilePair(
        toBytes(path),
        [&](std::ostream& out) { colours = writeObjPath(model, picture, out, materialFile); },
        toBytes(materialPath), [&](std::ostream& out) { writeMtl(out, colours); });
    if (!failure.reason.empty()) {
        showExportFailure(failure.path == toBytes(path) ? path : materialPath, failure.reason);
        return false;
    }
    return true;
}

bool TForm1::saveSolidModel(const PrintModel& printable, SolidFormat format, const QString& path)
{
    const std::uint64_t facets = printable.triangleCount();
    if (facets > kMaxStlFacets) {
        showExportFailure(path,
                          QStringLiteral("Das Modell hätte %1 Dreiecke, mehr als %2; "
                                         "zeichne weniger oder kürzere Linien")
                              .arg(facets)
                              .arg(kMaxStlFacets)
                              .toStdString());
        return false;
    }
    const std::string failure = writePrintModelFile(printable, format, toBytes(path));
    if (!failure.empty()) {
        showExportFailure(path, failure);
        return false;
    }
    return true;
}

void TForm1::showModelSize(const QString& path, const std::optional<ModelExtent>& extent,
                           std::uint64_t leftOut, const ModelLayout* layout,
                           const PrintModel* model)
{
    const auto mm = [this](double v) {
        return QString::fromStdString(formatNumber(std::round(v * 10) / 10, decimalSeparator_));
    };
    QString text = QStringLiteral("%1 ist gespeichert.").arg(QFileInfo(path).fileName());
    if (extent)
        text += QStringLiteral("\nGröße: %1 × %2 × %3 mm (Breite × Tiefe × Höhe).")
                    .arg(mm(extent->x), mm(extent->y), mm(extent->z));
    if (layout != nullptr && layout->turnDegrees > 0)
        text += layout->planar
            ? QStringLiteral("\nEs ist so gedreht, dass es flach auf der Druckplatte liegt.")
            : QStringLiteral("\nEs ist so gedreht, dass es möglichst niedrig auf der Druckplatte "
                             "steht.");
    if (layout != nullptr && layout->scaledToFit)
        text += QStringLiteral("\nEs ist verkleinert, damit es auf die Druckplatte passt.");
    if (layout != nullptr && !layout->fits)
        text += QStringLiteral("\nEs ist größer als die Druckplatte.");
    if (leftOut > 0)
        text += QStringLiteral("\n%1 Stücke der Zeichnung sind zu weit draußen oder zu klein und "
                               "fehlen im Modell.")
                    .arg(leftOut);
    if (model != nullptr && statedDeviation(*model) > 0)
        text += QStringLiteral("\nDie Oberfläche weicht bis zu %1 mm von den idealen Röhren ab.")
                    .arg(QString::fromStdString(
                        formatNumber(statedDeviation(*model), decimalSeparator_)));
    if (model != nullptr && thinnerThanFirstLayer(*model))
        text += QStringLiteral("\nAchtung: Das Modell ist dünner als eine erste Schicht von "
                               "0,2 mm; der Slicer findet darin nichts zu drucken. Wähle eine "
                               "dickere Röhre.");
    dialogs().showMessage(this, QStringLiteral("Information"), text, QMessageBox::Information);
}

void TForm1::Drucken1Click()
{
    if (refuseEmptyDrawing(QStringLiteral("drucken")))
        return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
    // Named after the drawing, so that pupils printing into one folder keep their own files.
    const QString pdf = suggestedPdfPath(
        QFile::decodeName(QByteArray::fromStdString(pumoliste.dateiname)), fileFolder_);
    printer.setDocName(QFileInfo(pdf).completeBaseName());
    // Without a printer the dialog can only print into a file, and it opens with this one; a
    // printer stays the first choice otherwise, and a file chosen instead gets the drawing's name.
    if (printer.outputFormat() == QPrinter::PdfFormat)
        printer.setOutputFileName(pdf);
    if (!dialogs().choosePrinter(this, printer))
        return;
    printPicture(
        printer, recordsOf(pumoliste), pictureSettings(),
        printCaption(shownFileName(pumoliste.dateiname), QDate::currentDate(), pumoliste.count()));
}
