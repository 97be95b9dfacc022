#include "ui/ViewCommands.h"

#include "engine/Redraw.h"
#include "qtpicture/PictureImage.h"
#include "document/ProjectedExtent.h"
#include "ui/TPaintBox.h"
#include "ui/Vezodoziri3_U.h"
#include "document/ZoomSteps.h"

#include <QAbstractItemModel>
#include <QActionGroup>
#include <QApplication>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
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

bool inMenus(const QWidget* widget)
{
    for (; widget != nullptr; widget = widget->parentWidget())
        if (qobject_cast<const QMenu*>(widget) != nullptr
            || qobject_cast<const QMenuBar*>(widget) != nullptr)
            return true;
    return false;
}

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

ViewCommands::ViewCommands(TForm1& form)
    : QObject(&form)
    , form_(form)
    , playback_([&form] { return form.pumoliste.count(); })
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
    createMenu(form_.Bearbeiten1);
    connectWindow();
}

QAction* ViewCommands::addItem(QMenu* menu, const QString& caption, const char* name)
{
    QAction* action = menu->addAction(caption);
    action->setObjectName(QString::fromLatin1(name));
    return action;
}

void ViewCommands::createMenu(QMenu* menu)
{
    menu->addSeparator();
    connect(addItem(menu, QStringLiteral("&Einpassen"), "Einpassen1"), &QAction::triggered, this,
            [this] { fit(); });
    connect(addItem(menu, QStringLiteral("&Vergrößern"), "Vergroessern1"), &QAction::triggered,
            this, [this] { zoomIn(); });
    connect(addItem(menu, QStringLiteral("Verk&leinern"), "Verkleinern1"), &QAction::triggered,
            this, [this] { zoomOut(); });
    connect(addItem(menu, QStringLiteral("&Originalgröße"), "Originalgroesse1"),
            &QAction::triggered, this, [this] { originalSize(); });
    menu->addSeparator();
    abspielen_ = addItem(menu, QStringLiteral("Abs&pielen"), "Abspielen1");
    playbackItems_ << abspielen_;
    connect(abspielen_, &QAction::triggered, this, [this] { playback_.play(); });
    anhalten_ = addItem(menu, QStringLiteral("An&halten"), "Anhalten1");
    anhalten_->setEnabled(false);
    playbackItems_ << anhalten_;
    connect(anhalten_, &QAction::triggered, this, [this] { playback_.pause(); });

    QMenu* tempo = menu->addMenu(QStringLiteral("&Tempo"));
    tempo->setObjectName(QStringLiteral("Tempo1"));
    auto* speeds = new QActionGroup(tempo);
    const struct
    {
        const char* caption;
        const char* name;
        Playback::Speed speed;
    } kSpeedItems[] = { { "&Langsam", "Langsam1", Playback::Speed::slow },
                        { "&Mittel", "Mittel1", Playback::Speed::medium },
                        { "&Schnell", "Schnell1", Playback::Speed::fast } };
    for (const auto& item : kSpeedItems) {
        QAction* action = addItem(tempo, QString::fromUtf8(item.caption), item.name);
        action->setCheckable(true);
        action->setChecked(item.speed == playback_.speed());
        speeds->addAction(action);
        playbackItems_ << action;
        connect(action, &QAction::triggered, this,
                [this, speed = item.speed] { playback_.setSpeed(speed); });
    }
    QAction* forward = addItem(menu, QStringLiteral("Schritt vo&r"), "SchrittVor1");
    connect(forward, &QAction::triggered, this, [this] { playback_.stepForward(); });
    QAction* back = addItem(menu, QStringLiteral("Schritt &zurück"), "SchrittZurueck1");
    connect(back, &QAction::triggered, this, [this] { playback_.stepBack(); });
    playbackItems_ << forward << back;
}

void ViewCommands::connectWindow()
{
    // Every full redraw is a command of the window's, or follows one: the playback ends, and the
    // screen's picture is drawn from the first command again.
    connect(&form_, &TForm1::pictureDrawn, this, [this] {
        screen_.restart();
        playback_.stop();
    });
    // A table that loses rows or is refilled means a list that lost commands.
    QAbstractItemModel* model = form_.StringGrid1->model();
    connect(model, &QAbstractItemModel::rowsRemoved, this, [this] { screen_.restart(); });
    connect(model, &QAbstractItemModel::modelReset, this, [this] { screen_.restart(); });
    connect(form_.StringGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (!following_ && current.isValid())
                    playback_.showUpTo(static_cast<std::size_t>(current.row()) + 1);
            });
    // Commands of the menus that draw nothing (copying, saving) end the playback too.
    connect(form_.MainMenu1, &QMenuBar::triggered, this, [this](QAction* action) {
        if (!playbackItems_.contains(action))
            playback_.stop();
    });
    connect(&playback_, &Playback::positionChanged, this,
            [this](std::size_t position) { followPosition(position); });
    connect(&playback_, &Playback::stateChanged, this,
            [this](Playback::State state) { playbackStateChanged(state); });
    form_.PaintBox1->installEventFilter(this);
    form_.PaintBox1->setMouseTracking(false);
}

double ViewCommands::deviceRatio() const
{
    return form_.PaintBox1->devicePixelRatioF();
}

bool ViewCommands::paint(QPainter& painter)
{
    const double ratio = deviceRatio();
    if (playback_.state() == Playback::State::stopped && ratio == 1)
        return false;
    try {
        painter.drawImage(
            QPointF(0, 0),
            screen_.picture(form_.pumo, form_.pumoliste, playback_.position(), ratio));
    } catch (const std::exception&) {
        // Without memory for the sharper picture the list's own picture is still there.
        screen_.restart();
        return false;
    }
    return true;
}

QImage ViewCommands::shownPicture()
{
    const double ratio = deviceRatio();
    if (playback_.state() == Playback::State::stopped && ratio == 1)
        return pictureImage(form_.pumoliste).copy();
    return screen_.picture(form_.pumo, form_.pumoliste, playback_.position(), ratio).copy();
}

void ViewCommands::setZoom(const ViewZoom& zoom)
{
    try {
        form_.pumoliste.zoom = zoom;
        form_.Zeichnen(0, 0, 0);
    } catch (const std::exception& error) {
        form_.showException(error);
    }
}

void ViewCommands::fit()
{
    try {
        ProjectedExtent extent;
        RedrawObservers observers;
        observers.moves = &extent;
        redraw(form_.pumo, form_.pumoliste, 0, 0, 0, observers);
        setZoom(zoomsteps::fitted(extent, form_.pumoliste.Width(), form_.pumoliste.Height()));
    } catch (const std::exception& error) {
        form_.showException(error);
    }
}

void ViewCommands::zoomIn()
{
    setZoom(zoomsteps::zoomedAboutCentre(form_.pumoliste.zoom, form_.pumoliste.Width(),
                                         form_.pumoliste.Height(), zoomsteps::kStep));
}

void ViewCommands::zoomOut()
{
    setZoom(zoomsteps::zoomedAboutCentre(form_.pumoliste.zoom, form_.pumoliste.Width(),
                                         form_.pumoliste.Height(), 1 / zoomsteps::kStep));
}

void ViewCommands::originalSize()
{
    setZoom(ViewZoom {});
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
            setZoom(zoomsteps::zoomedAbout(form_.pumoliste.zoom, form_.pumoliste.Width(),
                                           form_.pumoliste.Height(), factor, at.x(), at.y()));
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
        ViewZoom zoom = form_.pumoliste.zoom;
        zoom.shiftX += moved.x();
        zoom.shiftY += moved.y();
        setZoom(zoom);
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
        if (widget == form_.StringGrid1)
            return true;
    return false;
}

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
    QTableView* table = form_.StringGrid1;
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
    form_.PaintBox1->update();
}

void ViewCommands::playbackStateChanged(Playback::State state)
{
    anhalten_->setEnabled(state == Playback::State::playing);
    if (state == Playback::State::stopped) {
        qApp->removeEventFilter(watch_);
        following_ = true;
        form_.StringGrid1->selectionModel()->clearSelection();
        form_.StringGrid1->scrollToBottom();
        following_ = false;
        form_.PaintBox1->update();
        return;
    }
    // Installing again moves it to the front; it is installed once all the same.
    qApp->removeEventFilter(watch_);
    qApp->installEventFilter(watch_);
}
