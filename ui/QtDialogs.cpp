#include "ui/QtDialogs.h"

#include <QClipboard>
#include <QFileDialog>
#include <QGuiApplication>

#include <stdexcept>

namespace {

std::optional<QString> runFileDialog(QWidget* parent, const TDialogs::FileRequest& request,
                                     QFileDialog::AcceptMode mode)
{
    QFileDialog dialog(parent, QString(), request.folder);
    // Qt's own dialog: it speaks the program's language and matches "*.pmo" in any letter case.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setNameFilter(request.filter);
    dialog.setAcceptMode(mode);
    // A typed name of a file that does not exist is accepted; saving replaces a file silently.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, mode == QFileDialog::AcceptSave);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

} // namespace

void QtDialogs::showMessage(QWidget* parent, const QString& caption, const QString& text,
                            QMessageBox::Icon icon)
{
    QMessageBox box(icon, caption, text, QMessageBox::Ok, parent);
    box.exec();
}

std::optional<QString> QtDialogs::openFileName(QWidget* parent, const FileRequest& request)
{
    return runFileDialog(parent, request, QFileDialog::AcceptOpen);
}

std::optional<QString> QtDialogs::saveFileName(QWidget* parent, const FileRequest& request)
{
    return runFileDialog(parent, request, QFileDialog::AcceptSave);
}

void QtDialogs::setClipboardImage(const QImage& image)
{
    QClipboard* const clipboard = QGuiApplication::clipboard();
    if (clipboard == nullptr)
        throw std::runtime_error("Zwischenablage kann nicht geöffnet werden");
    clipboard->setImage(image);
}
