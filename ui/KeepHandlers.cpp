// Work kept across a crash or a closed window: the command list's mirror in the user's state
// folder, and "Letzte Zeichnung wiederherstellen".

#include "ui/Vezodoziri3_U.h"

#include "commands/DrawingFolder.h"

#include <QAction>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

// Left drawings kept for later starts besides the newest few are removed, so that the folder
// does not grow without end.
constexpr std::size_t kLeftDrawingsKept = 8;

std::string userDrawingFolder()
{
    return DrawingFolder::forUser(std::getenv("XDG_STATE_HOME"), std::getenv("HOME"));
}

} // namespace

void TForm1::startKeepingList()
{
    const std::string folder = userDrawingFolder();
    mirror_ = ListMirror(folder);
    drawingFolder_ = folder;
    if (!folder.empty())
        DrawingFolder(folder).prune(kLeftDrawingsKept);
    offerLeftDrawing();
}

void TForm1::keepList()
{
    mirror_.follow(pumoliste.records());
}

void TForm1::offerLeftDrawing()
{
    Wiederherstellen1->setEnabled(!drawingFolder_.empty()
                                  && DrawingFolder(drawingFolder_).hasLeftDrawing());
}

void TForm1::Wiederherstellen1Click()
{
    std::optional<LockedFile> left;
    if (!drawingFolder_.empty())
        left = DrawingFolder(drawingFolder_).claimNewest();
    if (!left) {
        offerLeftDrawing();
        return;
    }
    // Read as "Öffnen" reads, without making the state folder the file dialogs' folder.
    const std::string chosenName = pumoliste.dateiname;
    pumoliste.dateiname = left->path;
    if (!pumoliste.vorhanden()) {
        pumoliste.dateiname = chosenName;
        fehler = 3;
        Fehlermeldung();
        return;
    }
    try {
        pumoliste.oeffnen();
    } catch (...) {
        pumoliste.dateiname = chosenName;
        keepList();
        throw;
    }
    pumoliste.dateiname = chosenName;
    keepList();
    // Now in this window's own mirror, the drawing is no longer offered on its own.
    if (mirror_.keeping())
        DrawingFolder::discard(*left);
    left.reset();
    TabAusgabe(StringGrid1);
    Neuzeichnen1Click();
    offerLeftDrawing();
}
