#pragma once

#include <QImage>
#include <QMessageBox>
#include <QString>

#include <optional>

class QFileDialog;
class QWidget;

// Everything the window asks of the user or the desktop outside its own controls: message boxes,
// file dialogs and the clipboard. The window owns one; tests hand in a fake that answers in
// advance.
class TDialogs
{
public:
    virtual ~TDialogs() = default;

    // A modal box with one "OK" button; returns when the user has closed it.
    virtual void showMessage(QWidget* parent, const QString& caption, const QString& text,
                             QMessageBox::Icon icon)
        = 0;
    // Shows the prepared dialog (its filter is already set); the chosen full path, or nothing
    // when the user cancels.
    virtual std::optional<QString> openFileName(QWidget* parent, QFileDialog& dialog) = 0;
    virtual std::optional<QString> saveFileName(QWidget* parent, QFileDialog& dialog) = 0;
    // Replaces the clipboard's contents by the image. Throws std::runtime_error when there is
    // no clipboard to put it on.
    virtual void setClipboardImage(const QImage& image) = 0;
};
