#include "ui/TApplication.h"

#include "ui/ErrorText.h"

#include <exception>

TApplication::TApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
    // The desktop finds the menu entry (name, icon) of the windows by this name under Wayland.
    setDesktopFileName(QStringLiteral(ZOZAZUROZI_APP_ID));
}

void TApplication::setDialogs(TDialogs* dialogs)
{
    // dialogs_ is never null, so showError() uses it without a check.
    dialogs_ = dialogs != nullptr ? dialogs : &qtDialogs_;
}

bool TApplication::notify(QObject* receiver, QEvent* event)
{
    // Nothing may unwind further: the event loop that called us is not made for exceptions.
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        showError(QString::fromUtf8(error.what()));
    } catch (...) {
        showError(QString::fromUtf8(kUnknownError));
    }
    return false;
}

void TApplication::showError(const QString& message)
{
    // activeWindow() is null while no window of the application is active; the box then has no
    // parent.
    dialogs_->showMessage(activeWindow(), applicationName(), errorBoxText(message),
                          QMessageBox::Critical);
}
