#pragma once

#include "document/DrawingObserver.h"
#include "ui/Playback.h"

#include <QList>
#include <QObject>
#include <QPoint>

#include <cstddef>
#include <exception>
#include <functional>
#include <memory>

class DrawingDocument;
class QAction;
class QEvent;
class QImage;
class QMenuBar;
class QPainter;
class QTableView;
class QWidget;
class tpumoliste;
class TPaintBox;

// The commands that change how the drawing is shown, not what it is: zoom and fit, moving the
// picture with the mouse, playback step by step, and the sharp picture on high-density screens.
// Its items are in the window's menu table; it hears of every change of the drawing.
class ViewCommands : public QObject, public DrawingObserver
{
    Q_OBJECT

public:
    // What of the window the commands work on.
    struct Window
    {
        // Shared, so that the document outlives the commands.
        std::shared_ptr<DrawingDocument> document;
        TPaintBox* picture;
        QTableView* table;
        QMenuBar* menuBar;
        // Shows an exception that ended a command, as the application's error box does.
        std::function<void(const std::exception&)> showException;
    };

    ViewCommands(Window window, QObject* parent);

    // Paints the document's picture at the drawing area's device pixel ratio when that is not 1;
    // false when the list's picture is to be painted as it is.
    bool paint(QPainter& painter);
    // The picture the drawing area shows now, at its device pixel ratio.
    QImage shownPicture();

    Playback& playback() { return playback_; }
    const Playback& playback() const { return playback_; }
    // The playback's own menu items, which do not end it.
    void setPlaybackItems(const QList<QAction*>& items) { playbackItems_ = items; }

    // Menu commands.
    void fit();
    void zoomIn();
    void zoomOut();
    void originalSize();

    void pictureChanged(const PictureChange& change) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void connectWindow();
    // Runs a change of the zoom, showing what it throws.
    void changeZoom(const std::function<void(DrawingDocument&)>& change);
    double deviceRatio() const;
    // The document's picture at the drawing area's ratio, nullptr where the list's is shown.
    const tpumoliste* devicePicture();

    bool pictureEvent(QEvent* event);
    // Whether a click, key or wheel turn anywhere ends the playback.
    bool endsPlayback(QObject* watched, QEvent* event) const;
    bool inTable(QObject* watched) const;
    // The table's selection follows the playback.
    void followPosition(std::size_t position);
    // The list's picture of its first count commands, as the playback shows it, and the whole
    // list's picture again.
    void showFirst(std::size_t count);
    void showAll();
    void playbackStateChanged(Playback::State state);

    Window window_;
    Playback playback_;
    // The table's selection is being moved by the playback, not by the pupil.
    bool following_ = false;
    // The playback is drawing the list's picture; and that picture shows only its first commands.
    bool drawingFirst_ = false;
    bool showsFirst_ = false;
    // The playback's own menu items, which do not end it.
    QList<QAction*> playbackItems_;
    // Watches the application's events while a playback runs or is paused.
    QObject* watch_ = nullptr;
    bool dragging_ = false;
    QPoint dragFrom_;
};
