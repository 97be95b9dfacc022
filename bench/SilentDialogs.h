/*
 * Answers the window's dialog calls without a user: file requests yield no name and clipboard
 * images are dropped.
 */
#pragma once

#include "ui/TDialogs.h"

#include <stdexcept>

// Never shows anything: the benchmarks only enter valid commands.
class SilentDialogs : public TDialogs
{
public:
    void showMessage(QWidget*, const QString&, const QString& text, QMessageBox::Icon) override
    {
        // The text travels in the exception, as no box displays it.
        throw std::logic_error("unexpected message: " + text.toStdString());
    }
    std::optional<QString> openFileName(QWidget*, const FileRequest&) override { return {}; }
    std::optional<QString> saveFileName(QWidget*, const FileRequest&) override { return {}; }
    void setClipboardImage(const QImage&) override { }
};
