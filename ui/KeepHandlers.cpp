// Work kept across a crash or a closed window: the command list's mirror in the user's state
// folder, the notice when it cannot be kept, and "Letzte Zeichnung wiederherstellen".

#include "ui/Vezodoziri3_U.h"

#include "files/DrawingFolder.h"

#include <QAction>
#include <QDateTime>
#include <QLocale>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Left drawings kept for later starts besides the newest few are removed, so that the folder
// does not grow without end.
constexpr std::size_t kLeftDrawingsKept = 8;

// std::getenv gives null for a variable that is not set, and both results go on unchecked, so
// DrawingFolder::forUser alone decides what an unset one means.
std::string userDrawingFolder()
{
    return DrawingFolder::forUser(std::getenv("XDG_STATE_HOME"), std::getenv("HOME"));
}

// For messages only: bytes that are not valid in the local encoding are replaced in decoding, so
// the result must not be turned back into a path to open.
QString shownPath(const std::string& path)
{
    return QString::fromLocal8Bit(path.c_str());
}

// The fixed German locale groups the digits with dots whatever the system's language: 1234567
// becomes "1.234.567".
QString count(std::uint64_t n)
{
    return QLocale(QLocale::German).toString(static_cast<qulonglong>(n));
}

// Only exactly one takes the singular: 0 gives "0 Befehle", 1 "1 Befehl", 2500 "2.500 Befehle".
QString commandsText(std::uint64_t n)
{
    return n == 1 ? QStringLiteral("1 Befehl") : QStringLiteral("%1 Befehle").arg(count(n));
}

// Why the mirror stopped, in the pupil's words.
QString failureReason(int error)
{
    // Errors that mean the same to the pupil share a text, such as a full disk and a used-up
    // quota; any other keeps its number and the system's wording.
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

// Takes seconds since the Unix epoch and shows them in the computer's local time, to the minute.
QString whenText(std::int64_t seconds)
{
    const QDateTime when = QDateTime::fromSecsSinceEpoch(seconds);
    return QStringLiteral("vom %1 um %2 Uhr")
        .arg(when.toString(QStringLiteral("dd.MM.yyyy")), when.toString(QStringLiteral("HH:mm")));
}

} // namespace

void TForm1::startKeepingList()
{
    // The folder comes first: the menu item's state is then asked of a document that already has
    // it.
    document_->keepIn(userDrawingFolder(), kLeftDrawingsKept);
    offerLeftDrawing();
}

void TForm1::noticeKeepingFailure()
{
    // 0 means that no failure has been met.
    if (document_->keepingFailure() == 0 || keepingFailureShown_)
        return;
    // Once per window, after the command that found it has been drawn: the pupil works on, and
    // is told how not to lose the drawing.
    keepingFailureShown_ = true;
    // The box opens from the event loop, not inside this call. With the window as context, the
    // call is dropped if the window is destroyed first. Folder and reason are read when the box
    // opens.
    QMetaObject::invokeMethod(
        this,
        [this] {
            dialogs_->showMessage(
                this, QStringLiteral("Hinweis"),
                QStringLiteral(
                    "Die Befehle können nicht mehr im Ordner „%1“ gesichert werden (%2).\n"
                    "Du kannst weiterarbeiten. Speichere deine Zeichnung mit „Datei → "
                    "Speichern“, damit sie bei einem Absturz nicht verloren geht.")
                    .arg(shownPath(document_->keepingFolder()),
                         failureReason(document_->keepingFailure())),
                QMessageBox::Warning);
        },
        Qt::QueuedConnection);
}

void TForm1::offerLeftDrawing()
{
    // The item keeps this state until the next call; it does not follow the document by itself.
    Wiederherstellen1->setEnabled(document_->offersLeftDrawing());
}

void TForm1::Wiederherstellen1Click()
{
    // The document has finished its work when this returns; the rest only reports it. info refers
    // into done, so done must stay alive as long as it is used.
    const Restoration done = document_->restore();
    const ListMirrorInfo& info = done.info;
    // Each outcome but restored ends the handler in its own case, so the text after the switch can
    // count on restored commands.
    switch (done.outcome) {
    case Restoration::Outcome::nothing:
        dialogs_->showMessage(this, QStringLiteral("Information"),
                              QStringLiteral("Es gibt keine Zeichnung zum Wiederherstellen."),
                              QMessageBox::Information);
        return;
    case Restoration::Outcome::tooLarge:
        dialogs_->showMessage(
            this, QStringLiteral("Fehler"),
            QStringLiteral("Zu wenig Arbeitsspeicher: die letzte Zeichnung hat %1, "
                           "wiederherstellen lassen sich höchstens %2.")
                .arg(commandsText(info.count), commandsText(done.budget)),
            QMessageBox::Critical);
        return;
    case Restoration::Outcome::empty:
    case Restoration::Outcome::damaged: {
        QString text = done.outcome == Restoration::Outcome::empty
            ? QStringLiteral("Die letzte Zeichnung („%1“) enthält keinen gesicherten Befehl.")
                  .arg(shownPath(done.path))
            : QStringLiteral("Die letzte Zeichnung („%1“) ist beschädigt und wird nicht "
                             "angefügt.")
                  .arg(shownPath(done.path));
        // An empty aside leaves out the line about the file's new place.
        if (!done.aside.empty())
            text
                += QStringLiteral("\nDie Datei liegt jetzt unter „%1“.").arg(shownPath(done.aside));
        dialogs_->showMessage(this, QStringLiteral("Fehler"), text, QMessageBox::Critical);
        return;
    }
    case Restoration::Outcome::cleared:
        dialogs_->showMessage(this, QStringLiteral("Information"),
                              QStringLiteral("Wiederhergestellt: %1, die „Alles löschen“ gelöscht "
                                             "hatte.")
                                  .arg(commandsText(info.count)),
                              QMessageBox::Information);
        return;
    case Restoration::Outcome::restored:
        break;
    }
    QString text = QStringLiteral("Wiederhergestellt: %1 der Zeichnung %2.")
                       .arg(commandsText(info.count), whenText(info.changed));
    // With 900 of 1000 commands the text adds "die ersten 900 von 1.000"; with equal counts
    // nothing is missing and the line is left out.
    if (info.count < info.total)
        text += QStringLiteral("\nGesichert waren nur die ersten %1 von %2 Befehlen; die übrigen "
                               "sind verloren.")
                    .arg(count(info.count), count(info.total));
    // A restored drawing can carry this flag too; the cleared outcome has its own message above
    // and never gets here.
    if (info.cleared)
        text += QStringLiteral("\nDie Zeichnung war mit „Alles löschen“ gelöscht worden.");
    dialogs_->showMessage(this, QStringLiteral("Information"), text, QMessageBox::Information);
}
