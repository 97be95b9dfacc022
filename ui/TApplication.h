#pragma once

#include <QApplication>

// The application object with the top-level error handler: an exception that leaves an event
// handler is shown in an error box, and the event loop goes on.
class TApplication : public QApplication
{
    Q_OBJECT

public:
    TApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    static void showError(const QString& message);
};
