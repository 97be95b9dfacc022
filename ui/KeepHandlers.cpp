// Work kept across a crash or a closed window: the command list's mirror in the user's state
// folder, the notice when it cannot be kept, and "Letzte Zeichnung wiederherstellen".

#include "ui/Vezodoziri3_U.h"

#include "files/DrawingFolder.h"
#include "files/ListMirrorReading.h"
#include "commands/RecordBudget.h"

#include <QAction>
#include <QDateTime>
#include <QLocale>
#include <QTableView>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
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

QString shownPath(const std::string& path)
{
    return QString::fromLocal8Bit(path.c_str());
}

QString count(std::uint64_t n)
{
    return QLocale(QLocale::German).toString(static_cast<qulonglong>(n));
}

QString commandsText(std::uint64_t n)
{
    return n == 1 ? QStringLiteral("1 Befehl") : QStringLiteral("%1 Befehle").arg(count(n));
}

// Why the mirror stopped, in the pupil's words.
QString failureReason(int error)
{
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("dort ist kein Platz mehr");
    case EROFS:
    case EACCES:
    case EPERM:
        return QStringLiteral("dort darf nicht geschrieben werden");
    case ENOTDIR:
    case EEXIST:
        return QStringLiteral("an seiner Stelle steht eine Datei");
    default:
        return QStringLiteral("Fehler %1: %2")
            .arg(error)
            .arg(QString::fromLocal8Bit(std::strerror(error)));
    }
}

QString whenText(std::int64_t seconds)
{
    const QDateTime when = QDateTime::fromSecsSinceEpoch(seconds);
    return QStringLiteral("vom %1 um %2 Uhr")
        .arg(when.toString(QStringLiteral("dd.MM.yyyy")), when.toString(QStringLiteral("HH:mm")));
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

void TForm1::keepList(bool clearing)
{
    const bool heldCleared = mirror_.holdsCleared();
    if (clearing)
        mirror_.followClearing(pumoliste.records());
    else
        mirror_.follow(pumoliste.records());
    if (heldCleared != mirror_.holdsCleared())
        offerLeftDrawing();
    if (mirror_.failure() != 0 && !keepingFailureShown_) {
        // Once per window, after the command that found it has been drawn: the pupil works on,
        // and is told how not to lose the drawing.
        keepingFailureShown_ = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                dialogs_->showMessage(
                    this, QStringLiteral("Hinweis"),
                    QStringLiteral(
                        "Die Befehle können nicht mehr im Ordner „%1“ gesichert werden (%2).\n"
                        "Du kannst weiterarbeiten. Speichere deine Zeichnung mit „Datei → "
                        "Speichern“, damit sie bei einem Absturz nicht verloren geht.")
                        .arg(shownPath(drawingFolder_), failureReason(mirror_.failure())),
                    QMessageBox::Warning);
            },
            Qt::QueuedConnection);
    }
}

void TForm1::offerLeftDrawing()
{
    Wiederherstellen1->setEnabled(
        mirror_.holdsCleared()
        || (!drawingFolder_.empty() && DrawingFolder(drawingFolder_).hasLeftDrawing()));
}

void TForm1::Wiederherstellen1Click()
{
    if (mirror_.holdsCleared()) {
        restoreCleared();
        return;
    }
    std::optional<LockedFile> left;
    if (!drawingFolder_.empty())
        left = DrawingFolder(drawingFolder_).claimNewest();
    if (!left) {
        offerLeftDrawing();
        dialogs_->showMessage(this, QStringLiteral("Information"),
                              QStringLiteral("Es gibt keine Zeichnung zum Wiederherstellen."),
                              QMessageBox::Information);
        return;
    }
    // The budget of a list that files are read into, as "Öffnen" has it.
    const std::uint64_t listRecords = kCommandListBudget / sizeof(tbefehl);
    const std::uint64_t room
        = listRecords > pumoliste.count() ? listRecords - pumoliste.count() : 0;
    const std::uint64_t budget = std::min(room, recordsMemoryHolds());
    const LeftDrawing found = examineLeftDrawing(left->path, budget);
    switch (found.state) {
    case LeftDrawing::State::tooLarge:
        // Left as it is, for a start with more memory.
        left.reset();
        dialogs_->showMessage(
            this, QStringLiteral("Fehler"),
            QStringLiteral("Zu wenig Arbeitsspeicher: die letzte Zeichnung hat %1, "
                           "wiederherstellen lassen sich höchstens %2.")
                .arg(commandsText(found.info.count), commandsText(budget)),
            QMessageBox::Critical);
        return;
    case LeftDrawing::State::empty:
    case LeftDrawing::State::damaged: {
        const std::string path = left->path;
        const std::string aside = DrawingFolder::setAside(*left);
        left.reset();
        offerLeftDrawing();
        QString text = found.state == LeftDrawing::State::empty
            ? QStringLiteral("Die letzte Zeichnung („%1“) enthält keinen gesicherten Befehl.")
                  .arg(shownPath(path))
            : QStringLiteral("Die letzte Zeichnung („%1“) ist beschädigt und wird nicht "
                             "angefügt.")
                  .arg(shownPath(path));
        if (!aside.empty())
            text += QStringLiteral("\nDie Datei liegt jetzt unter „%1“.").arg(shownPath(aside));
        dialogs_->showMessage(this, QStringLiteral("Fehler"), text, QMessageBox::Critical);
        return;
    }
    case LeftDrawing::State::restorable:
        break;
    }
    try {
        readLeftDrawing(left->path, found.info.count,
                        [this](const tbefehl* records, std::size_t n) {
                            for (std::size_t i = 0; i < n; ++i)
                                pumoliste.anfuegen(records[i]);
                        });
    } catch (...) {
        keepList();
        TabAusgabe(StringGrid1);
        Neuzeichnen1Click();
        throw;
    }
    keepList();
    // Now in this window's own mirror, the drawing is no longer offered on its own.
    if (mirror_.keeping())
        DrawingFolder::discard(*left);
    left.reset();
    TabAusgabe(StringGrid1);
    Neuzeichnen1Click();
    offerLeftDrawing();
    QString text = QStringLiteral("Wiederhergestellt: %1 der Zeichnung %2.")
                       .arg(commandsText(found.info.count), whenText(found.info.changed));
    if (found.info.count < found.info.total)
        text += QStringLiteral("\nGesichert waren nur die ersten %1 von %2 Befehlen; die übrigen "
                               "sind verloren.")
                    .arg(count(found.info.count), count(found.info.total));
    if (found.info.cleared)
        text += QStringLiteral("\nDie Zeichnung war mit „Alles löschen“ gelöscht worden.");
    dialogs_->showMessage(this, QStringLiteral("Information"), text, QMessageBox::Information);
}

void TForm1::restoreCleared()
{
    const std::size_t cleared = mirror_.count();
    try {
        readLeftDrawing(mirror_.path(), cleared, [this](const tbefehl* records, std::size_t n) {
            for (std::size_t i = 0; i < n; ++i)
                pumoliste.anfuegen(records[i]);
        });
    } catch (...) {
        mirror_.takeBackCleared();
        keepList();
        TabAusgabe(StringGrid1);
        Neuzeichnen1Click();
        throw;
    }
    // The records are the list's again, and the mirror's file already holds them.
    mirror_.takeBackCleared();
    keepList();
    TabAusgabe(StringGrid1);
    Neuzeichnen1Click();
    offerLeftDrawing();
    dialogs_->showMessage(this, QStringLiteral("Information"),
                          QStringLiteral("Wiederhergestellt: %1, die „Alles löschen“ gelöscht "
                                         "hatte.")
                              .arg(commandsText(cleared)),
                          QMessageBox::Information);
}
