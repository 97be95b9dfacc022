#pragma once

#include "ui/QtDialogs.h"

#include <QApplication>

class TDialogs;

// The application object with the top-level error handler: an exception that leaves an event
// handler is shown in an error box through the dialogs the window uses, and the event loop goes
// on.
class TApplication : public QApplication
{
    Q_OBJECT

public:
    // The box shown for an exception that carries no message of its own.
    static constexpr const char* kUnknownError = "Unbekannter Fehler";

    TApplication(int& argc, char** argv);

    // The dialogs that show uncaught errors; the caller keeps them alive until it sets others.
    // nullptr goes back to Qt's own dialogs.
    void setDialogs(TDialogs* dialogs);

    bool notify(QObject* receiver, QEvent* event) override;

private:
    void showError(const QString& message);

    QtDialogs qtDialogs_;
    TDialogs* dialogs_ = &qtDialogs_;
};
