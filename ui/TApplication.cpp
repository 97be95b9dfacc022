#include "ui/TApplication.h"

#include "ui/ErrorText.h"

#include <QMessageBox>

#include <exception>

TApplication::TApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
}

bool TApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        showError(QString::fromUtf8(error.what()));
        return false;
    }
}

void TApplication::showError(const QString& message)
{
    QMessageBox box(QMessageBox::Critical, applicationName(), errorBoxText(message),
                    QMessageBox::Ok, activeWindow());
    box.exec();
}
