#include "ui/ViewCommands.h"

#include "document/DrawingDocument.h"
#include "document/ZoomSteps.h"
#include "qtpicture/PictureImage.h"
#include "ui/TPaintBox.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <QTableView>
#include <QWheelEvent>

#include <cmath>
#include <exception>
#include <functional>

namespace {

// Watches every event of the application while a playback runs or is paused; an event for
// which watch answers true goes no further.
class EventWatch : public QObject
{
public:
    EventWatch(std::function<bool(QObject*, QEvent*)> watch, QObject* parent)
        : QObject(parent)
        , watch_(std::move(watch))
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override { return watch_(watched, event); }

private:
    std::function<bool(QObject*, QEvent*)> watch_;
};

// Climbs from the widget through its parents, so a child placed inside a menu counts as well. A
// null widget gives false.
bool inMenus(const QWidget* widget)
{
    for (; widget != nullptr; widget = widget->parentWidget())
        if (qobject_cast<const QMenu*>(widget) != nullptr
            || qobject_cast<const QMenuBar*>(widget) != nullptr)
            return true;
    return false;
}

// The keys that move the current row. endsPlayback lets them through while paused, because they
// then choose how far the drawing goes.
bool movesInTable(int key)
{
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
        return true;
    default:
        return false;
    }
}

// One notch of the wheel with Ctrl: four notches double or halve the scale.
constexpr double kNotchesPerDoubling = 4;

} // namespace

ViewCommands::ViewCommands(Window window, QObject* parent)
    : QObject(parent)
    , window_(std::move(window))
    , playback_(Playback::Shown {
          [document = window_.document.get()] { return document->list().count(); },
          [document = window_.document.get()] { return document->shownCount(); },
          [this](std::size_t n) { showFirst(n); } })
{
    setObjectName(QStringLiteral("ViewCommands"));
    watch_ = new EventWatch(
        [this](QObject* watched, QEvent* event) {
            if (playback_.state() == Playback::State::stopped || !endsPlayback(watched, event))
                return false;
            playback_.stop();
            // The key that ends the playback does nothing else: it lands in no field and
            // presses no button.
            return event->type() == QEvent::KeyPress;
        },
        this);
    connectWindow();
}

void ViewCommands::pictureChanged(const PictureChange&)
{
    // The playback's own pictures.
    if (drawingFirst_)
        return;
    // Every other redraw is a command of the window's, or follows one: the picture is the whole
    // list's again, and the playback ends.
    showsFirst_ = false;
    playback_.stop();
}

void ViewCommands::connectWindow()
{
    connect(window_.table->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (!following_ && current.isValid())
                    playback_.showUpTo(static_cast<std::size_t>(current.row()) + 1);
            });
    // Commands of the menus that draw nothing (copying, saving) end the playback too.
    connect(window_.menuBar, &QMenuBar::triggered, this, [this](QAction* action) {
        if (!playbackItems_.contains(action))
            playback_.stop();
    });
    connect(&playback_, &Playback::positionChanged, this,
            [this](std::size_t position) { followPosition(position); });
    connect(&playback_, &Playback::stateChanged, this,
            [this](Playback::State state) { playbackStateChanged(state); });
    window_.picture->installEventFilter(this);
    window_.picture->setMouseTracking(false);
}

double ViewCommands::deviceRatio() const
{
    return window_.picture->devicePixelRatioF();
}

const tpumoliste* ViewCommands::devicePicture()
{
    // The drawing area may have moved to a screen of another density since the last redraw.
    DrawingDocument& document = *window_.document;
    const double ratio = deviceRatio();
    if (document.deviceRatio() != ratio)
        document.setDeviceRatio(ratio);
    return ratio == 1 ? nullptr : document.devicePicture();
}

bool ViewCommands::paint(QPainter& painter)
{
    const tpumoliste* device = devicePicture();
    if (device == nullptr)
        return false;
    QImage image = pictureImage(*device);
    image.setDevicePixelRatio(window_.document->deviceRatio());
    painter.drawImage(QPointF(0, 0), image);
    return true;
}

QImage ViewCommands::shownPicture()
{
    const tpumoliste* device = devicePicture();
    if (device == nullptr) {
        window_.document->drawListPicture();
        return pictureImage(window_.document->list()).copy();
    }
    QImage image = pictureImage(*device).copy();
    image.setDevicePixelRatio(window_.document->deviceRatio());
    return image;
}

void ViewCommands::showFirst(std::size_t count)
{
    // A change of the drawing moved the table (rows taken back): it ends the playback itself
    // once it is drawn, and the document is not changed while it tells of a change.
    if (window_.document->telling())
        return;
    const QScopedValueRollback drawing(drawingFirst_, true);
    try {
        window_.document->drawFirst(count);
        showsFirst_ = true;
    } catch (const std::exception& error) {
        window_.showException(error);
    }
}

void ViewCommands::showAll()
{
    if (!showsFirst_)
        return;
    const QScopedValueRollback drawing(drawingFirst_, true);
    showsFirst_ = false;
    try {
        window_.document->drawAll();
    } catch (const std::exception& error) {
        window_.showException(error);
    }
}

void ViewCommands::changeZoom(const std::function<void(DrawingDocument&)>& change)
{
    try {
        change(*window_.document);
    } catch (const std::exception& error) {
        window_.showException(error);
    }
}

void ViewCommands::fit()
{
    changeZoom([](DrawingDocument& d) { d.fit(); });
}

void ViewCommands::zoomIn()
{
    changeZoom([](DrawingDocument& d) { d.zoomBy(zoomsteps::kStep); });
}

void ViewCommands::zoomOut()
{
    changeZoom([](DrawingDocument& d) { d.zoomBy(1 / zoomsteps::kStep); });
}

void ViewCommands::originalSize()
{
    changeZoom([](DrawingDocument& d) { d.setZoom(ViewZoom {}); });
}

bool ViewCommands::eventFilter(QObject* watched, QEvent* event)
{
    // Only the picture is watched. Its last events (hiding) come while the window is being
    // destroyed, when the window's own members can no longer be read.
    if (qobject_cast<TPaintBox*>(watched) != nullptr)
        return pictureEvent(event);
    return QObject::eventFilter(watched, event);
}

bool ViewCommands::pictureEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::Wheel: {
        auto* wheel = static_cast<QWheelEvent*>(event);
        // A plain wheel turn does what it always did; with Ctrl it zooms about the pointer.
        if (!(wheel->modifiers() & Qt::ControlModifier))
            return false;
        const QPoint delta = wheel->angleDelta();
        const int notches = delta.y() != 0 ? delta.y() : delta.x();
        if (notches != 0) {
            const double factor = std::exp2(notches / 120.0 / kNotchesPerDoubling);
            const QPointF at = wheel->position();
            changeZoom([&](DrawingDocument& d) { d.zoomAt(factor, at.x(), at.y()); });
        }
        wheel->accept();
        return true;
    }
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            dragging_ = true;
            dragFrom_ = mouse->position().toPoint();
        }
        return false;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (!dragging_ || !(mouse->buttons() & Qt::LeftButton))
            return false;
        const QPoint to = mouse->position().toPoint();
        const QPoint moved = to - dragFrom_;
        dragFrom_ = to;
        if (moved.isNull())
            return false;
        changeZoom([&](DrawingDocument& d) { d.moveBy(moved.x(), moved.y()); });
        return true;
    }
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            dragging_ = false;
        return false;
    default:
        return false;
    }
}

bool ViewCommands::inTable(QObject* watched) const
{
    for (auto* widget = qobject_cast<QWidget*>(watched); widget != nullptr;
         widget = widget->parentWidget())
        if (widget == window_.table)
            return true;
    return false;
}

// Decides whether an event seen by the application-wide watch stops the playback. Mouse presses,
// double clicks, key presses and wheel turns do, except in menus. Inside the table, a paused
// playback also survives the mouse, the wheel and the row-moving keys: Down pressed there keeps a
// pause but ends a running playback.
bool ViewCommands::endsPlayback(QObject* watched, QEvent* event) const
{
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick
        && type != QEvent::KeyPress && type != QEvent::Wheel)
        return false;
    // The window's events arrive for its native window first and then for the widget.
    const auto* widget = qobject_cast<QWidget*>(watched);
    if (widget == nullptr || inMenus(widget))
        return false;
    const bool paused = playback_.state() == Playback::State::paused;
    if (type == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Alt leads to the menu, where the playback's own commands are.
        if (key->key() == Qt::Key_Alt || (key->modifiers() & Qt::AltModifier))
            return false;
        return !(paused && inTable(watched) && movesInTable(key->key()));
    }
    // While paused the table chooses how far the drawing goes.
    return !(paused && inTable(watched));
}

void ViewCommands::followPosition(std::size_t position)
{
    QTableView* table = window_.table;
    following_ = true;
    if (position > 0) {
        const QModelIndex row = table->model()->index(static_cast<int>(position - 1), 1);
        table->selectionModel()->setCurrentIndex(
            row, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        table->scrollTo(row);
    } else {
        table->selectionModel()->clearSelection();
        table->scrollToTop();
    }
    following_ = false;
}

void ViewCommands::playbackStateChanged(Playback::State state)
{
    if (state == Playback::State::stopped) {
        qApp->removeEventFilter(watch_);
        following_ = true;
        window_.table->selectionModel()->clearSelection();
        window_.table->scrollToBottom();
        following_ = false;
        // Unless a command of the window's has drawn the whole list already.
        showAll();
        window_.picture->update();
        return;
    }
    // Installing again moves it to the front; it is installed once all the same.
    qApp->removeEventFilter(watch_);
    qApp->installEventFilter(watch_);
}
