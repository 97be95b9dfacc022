#pragma once

#include "ui/TDialogs.h"

// The real dialogs: QMessageBox, the given QFileDialog and the application's clipboard.
class QtDialogs : public TDialogs
{
public:
    void showMessage(QWidget* parent, const QString& caption, const QString& text,
                     QMessageBox::Icon icon) override;
    std::optional<QString> openFileName(QWidget* parent, QFileDialog& dialog) override;
    std::optional<QString> saveFileName(QWidget* parent, QFileDialog& dialog) override;
    void setClipboardImage(const QImage& image) override;
};
