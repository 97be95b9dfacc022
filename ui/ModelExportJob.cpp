#include "ui/ModelExportJob.h"

#include "ui/ModelExportJobSeam.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <QPointer>
#include <QProgressDialog>
#include <QThread>

#include <memory>

ModelExportJob::ModelExportJob(QWidget* window)
    : window_(window)
{
}

bool ModelExportJob::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == window_ && event->type() == QEvent::Close) {
        // Closing waits for the work to stop; the window closes then, losing nothing.
        cancel_ = true;
        closeWhenDone_ = true;
        event->ignore();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

std::optional<PrintModel> ModelExportJob::run(QWidget* window, const PrintStrokes& strokes,
                                              const TubeSettings& tubes, bool colours)
{
    ModelExportJob job(window);
    window->installEventFilter(&job);

    QProgressDialog progress(QStringLiteral("Das 3D-Modell wird berechnet …"),
                             QStringLiteral("Abbrechen"), 0, 100, window);
    progress.setObjectName(QStringLiteral("ModelProgress"));
    progress.setWindowTitle(QStringLiteral("3D-Modell speichern"));
    // Wide enough that a window manager shows the whole title beside its buttons: sized to the
    // label alone, the dialog showed "3D-Mo…ichern".
    progress.setMinimumWidth(progress.fontMetrics().horizontalAdvance(progress.windowTitle())
                             + kTitleButtonsRoom);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(kProgressDelay);
    progress.setAutoReset(false);
    progress.setAutoClose(false);
    QObject::connect(&progress, &QProgressDialog::canceled, &job, [&job] { job.cancel_ = true; });
    progress.setValue(0);

    QEventLoop loop;
    std::optional<PrintModel> model;
    std::exception_ptr failure;
    const QPointer<QProgressDialog> shown(&progress);
    const ModelExportJobSeam::Builder build = ModelExportJobSeam::current();
    const std::unique_ptr<QThread> worker(QThread::create([&] {
        SolidControl control;
        control.cancel = &job.cancel_;
        control.progress = [&](int percent) {
            QMetaObject::invokeMethod(
                &job,
                [shown, percent] {
                    if (shown)
                        shown->setValue(percent);
                },
                Qt::QueuedConnection);
        };
        try {
            model = build(strokes, tubes, colours, &control);
        } catch (const SolidCancelled&) {
            model.reset();
        } catch (...) {
            failure = std::current_exception();
        }
    }));
    QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
    worker->start();
    // The window's events go on here; the progress dialog keeps the rest of it from starting
    // another command meanwhile.
    loop.exec();
    worker->wait();
    // A cancel given while the work ended still counts.
    QCoreApplication::processEvents();
    const bool cancelled = job.cancel_ || progress.wasCanceled();
    window->removeEventFilter(&job);
    // Closing the dialog would count as a cancel.
    QObject::disconnect(&progress, nullptr, &job, nullptr);
    progress.close();
    if (job.closeWhenDone_)
        QMetaObject::invokeMethod(window, &QWidget::close, Qt::QueuedConnection);
    if (failure)
        std::rethrow_exception(failure);
    if (cancelled)
        return std::nullopt;
    return model;
}
