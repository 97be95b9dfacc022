#pragma once

#include "writers/MeshExport.h"

#include <QObject>

#include <atomic>
#include <exception>
#include <optional>

class QProgressDialog;
class QWidget;

// Builds a printable model on a thread of its own while the window goes on: a progress dialog
// with "Abbrechen" appears after a moment, the window repaints and can be moved, resized and
// closed. Cancelling, or closing the window, stops the work; the window then closes when the
// work has stopped. Nothing is written here: the caller writes the file only for a model that
// was finished and not cancelled, so a cancel leaves no file and changes no older one.
class ModelExportJob : public QObject
{
    Q_OBJECT

public:
    // Time before the progress dialog shows, in milliseconds.
    static constexpr int kProgressDelay = 300;
    // Room beside the progress dialog's title for a window manager's icon and buttons, in pixels.
    static constexpr int kTitleButtonsRoom = 160;

    // The model of the strokes, or nothing when the user cancelled; an exception of the work
    // (std::bad_alloc among them) is thrown here, on the window's thread.
    static std::optional<PrintModel> run(QWidget* window, const PrintStrokes& strokes,
                                         const TubeSettings& tubes, bool colours);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit ModelExportJob(QWidget* window);

    QWidget* window_;
    std::atomic<bool> cancel_ { false };
    bool closeWhenDone_ = false;
};
