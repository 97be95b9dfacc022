#pragma once

#include "writers/TubeSettings.h"

#include <QImage>
#include <QMessageBox>
#include <QString>

#include <optional>

class QPrinter;
class QWidget;

// Everything the window asks of the user or the desktop outside its own controls: message boxes,
// file dialogs, the print dialog and the clipboard. The window owns one; tests hand in a fake that
// answers in advance.
class TDialogs
{
public:
    // What the window asks of a file dialog: the filter it lists files by and the folder it
    // opens in.
    struct FileRequest
    {
        QString filter;
        QString folder;
    };

    // A question with two answers, such as whether a file is to be replaced.
    struct Question
    {
        QString caption;
        QString text;
        QString accept;
        QString reject;
    };

    virtual ~TDialogs() = default;

    // A modal box with one "OK" button; returns when the user has closed it.
    virtual void showMessage(QWidget* parent, const QString& caption, const QString& text,
                             QMessageBox::Icon icon)
        = 0;
    // Shows a file dialog made for this one question; the chosen full path, or nothing when the
    // user cancels. The open dialog also takes a typed name of a missing file; the save dialog
    // replaces a file without asking.
    virtual std::optional<QString> openFileName(QWidget* parent, const FileRequest& request) = 0;
    virtual std::optional<QString> saveFileName(QWidget* parent, const FileRequest& request) = 0;
    // A modal question box with the two answers as its buttons, reject the default; true when the
    // user chose accept. A dialog interface that never asks answers reject, so nothing is
    // replaced.
    virtual bool ask(QWidget* parent, const Question& question)
    {
        (void)parent;
        (void)question;
        return false;
    }
    // Replaces the clipboard's contents by the image. Throws std::runtime_error when there is
    // no clipboard to put it on.
    virtual void setClipboardImage(const QImage& image) = 0;
    // Shows the print dialog, in which the user sets up the printer (or a PDF file); false when
    // the user cancels. A dialog interface that never prints may leave it as it is.
    virtual bool choosePrinter(QWidget* parent, QPrinter& printer)
    {
        (void)parent;
        (void)printer;
        return false;
    }
    // Asks how an STL or 3MF is to be made: tube, printer's space and scale; nothing when the
    // user cancels. A dialog interface that asks nothing takes pmo-render's defaults.
    virtual std::optional<TubeSettings> chooseModelOptions(QWidget* parent)
    {
        (void)parent;
        return TubeSettings {};
    }
};
