#pragma once

#include "ui/TDialogs.h"

// The real dialogs: QMessageBox, a QFileDialog made anew for each question (so no dialog watches
// the file system while none is shown) and the application's clipboard.
class QtDialogs : public TDialogs
{
public:
    void showMessage(QWidget* parent, const QString& caption, const QString& text,
                     QMessageBox::Icon icon) override;
    bool ask(QWidget* parent, const Question& question) override;
    std::optional<QString> openFileName(QWidget* parent, const FileRequest& request) override;
    std::optional<QString> saveFileName(QWidget* parent, const FileRequest& request) override;
    void setClipboardImage(const QImage& image) override;
    bool choosePrinter(QWidget* parent, QPrinter& printer) override;
    // The options dialog, with the choice of the last time, which it keeps for the next.
    std::optional<TubeSettings> chooseModelOptions(QWidget* parent) override;
};
