// The menu commands: command files, the clipboard, clearing, the information box and quitting.

#include "ui/Vezodoziri3_U.h"

#include "commands/FileNaming.h"

#include "qtpicture/PictureImage.h"
#include "ui/TFileDialog.h"

#include <QFile>
#include <QFileInfo>
#include <QMessageBox>

#include <string>

namespace {

// Shows "Zozazurozi-Dateien (*.pmo)"; Qt's own dialog matches it whatever the letter case of the
// extension, so "*.PMO" files are listed too.
const QString kCommandFileFilter = QStringLiteral("Zozazurozi-Dateien (*.pmo)");

std::string toBytes(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

// The chosen name with "." and ".." and doubled "/" resolved, so that it starts with its folder
// exactly as that folder is spelt.
QString cleanChoice(const QString& chosen)
{
    return QFileInfo(chosen).absoluteFilePath();
}

// The folder the file dialog was in when the name was chosen: "/" for the root, otherwise
// without "/" at its end.
QString chosenFolder(const QString& chosen)
{
    return QFileInfo(cleanChoice(chosen)).absolutePath();
}

} // namespace

// Qt's dialogs leave the current directory alone, so the chosen file's folder takes its place.
QString TForm1::Dateiname(const QString& s) const
{
    const std::string r = fileNameFromChoice(toBytes(cleanChoice(s)), toBytes(chosenFolder(s)));
    return QFile::decodeName(QByteArray::fromStdString(r));
}

void TForm1::Oeffnen1Click()
{
    OpenDialog1->Filter = kCommandFileFilter;
    const std::optional<QString> chosen = OpenDialog1->Execute(dialogs(), this, fileFolder_);
    if (!chosen)
        return;
    openCommandFile(*chosen);
}

void TForm1::openCommandFile(const QString& path)
{
    // Either dialog opens next where a file was last chosen.
    fileFolder_ = chosenFolder(path);
    fehler = document_->open(toBytes(path));
    if (fehler > 0)
        Fehlermeldung();
}

void TForm1::openCommandFiles(const QStringList& paths)
{
    for (const QString& path : paths)
        guarded([this, path] { openCommandFile(QFileInfo(path).absoluteFilePath()); })();
}

void TForm1::Speichern1Click()
{
    SaveDialog1->Filter = kCommandFileFilter;
    const std::optional<QString> chosen = SaveDialog1->Execute(dialogs(), this, fileFolder_);
    if (!chosen)
        return;
    fileFolder_ = chosenFolder(*chosen);
    fehler = document_->save(toBytes(Dateiname(*chosen)), toBytes(chosenFolder(*chosen)));
    if (fehler > 0)
        Fehlermeldung();
}

void TForm1::Beenden1Click()
{
    close();
}

void TForm1::Kopieren1Click()
{
    // A deep copy: the clipboard keeps it after the picture is drawn again.
    document_->drawListPicture();
    dialogs().setClipboardImage(pictureImage(pumoliste).copy());
}

void TForm1::Allesloeschen1Click()
{
    // What was cleared stays the last drawing until the next command.
    document_->clear();
}

void TForm1::Info1Click()
{
    dialogs().showMessage(this, QStringLiteral("Information"),
                          QStringLiteral("Zozazurozi – dreidimensionale Turtle-Grafik zum Lernen"),
                          QMessageBox::Information);
}
