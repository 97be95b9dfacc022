#include "ui/QtDialogs.h"

#include <QClipboard>
#include <QFileDialog>
#include <QGuiApplication>

#include <stdexcept>

namespace {

std::optional<QString> runFileDialog(QWidget* parent, QFileDialog& dialog,
                                     QFileDialog::AcceptMode mode)
{
    if (parent != nullptr && dialog.parentWidget() == nullptr)
        dialog.setParent(parent, dialog.windowFlags());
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

std::optional<QString> QtDialogs::openFileName(QWidget* parent, QFileDialog& dialog)
{
    return runFileDialog(parent, dialog, QFileDialog::AcceptOpen);
}

std::optional<QString> QtDialogs::saveFileName(QWidget* parent, QFileDialog& dialog)
{
    return runFileDialog(parent, dialog, QFileDialog::AcceptSave);
}

void QtDialogs::setClipboardImage(const QImage& image)
{
    QClipboard* const clipboard = QGuiApplication::clipboard();
    if (clipboard == nullptr)
        throw std::runtime_error("Zwischenablage kann nicht geöffnet werden");
    clipboard->setImage(image);
}
