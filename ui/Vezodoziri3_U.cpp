#include "ui/Vezodoziri3_U.h"

#include "commands/CommandSet.h"
#include "commands/NumberFormat.h"
#include "files/EarlierContentNotices.h"
#include "qtpicture/PictureImage.h"
#include "ui/CommandCellDelegate.h"
#include "ui/CommandTableModel.h"
#include "ui/CommandTableView.h"
#include "ui/ErrorText.h"
#include "ui/MenuBarStyle.h"
#include "ui/NewestRowFollower.h"
#include "ui/QtDialogs.h"
#include "ui/TColorGrid.h"
#include "ui/TFileDialog.h"
#include "ui/TPaintBox.h"
#include "ui/ViewCommands.h"
#include "ui/ViewScrollBar.h"
#include "ui/WindowFont.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QLocale>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>

#include <algorithm>
#include <array>

namespace {

// The client area below the menu bar, at 96 pixels per inch; it is also the smallest size.
constexpr QSize kClientSize { 792, 496 };
// The menu bar's height in the layout's window, 792 x 514 inside its frame; the style's own
// height for the window font is two pixels more, which would make the window taller.
constexpr int kMenuBarHeight = 18;
// The client area below which the window does not shrink even on the smallest screen.
constexpr QSize kLeastClientSize { 320, 240 };
// The inner sizes from which the anchors of the controls in GroupBox3 and GroupBox4 are reckoned.
// They must equal the sizes createControls() gives these boxes.
constexpr QSize kGroupBox3Size { 217, 489 };
constexpr QSize kGroupBox4Size { 443, 489 };
constexpr int kRowHeight = 18;

// Returns its argument, so an object can be created, named and stored in one expression. It serves
// menus, actions and dialog settings as well as widgets.
template<class Widget> Widget* named(Widget* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// The locale's decimal separator as the number routines take it; any other character than
// "," or "." reads and writes as ".".
char systemDecimalSeparator()
{
    const QString point = QLocale::system().decimalPoint();
    return point.startsWith(QLatin1Char(',')) ? ',' : '.';
}

QScrollBar* makeViewScrollBar(Qt::Orientation orientation, QWidget* parent, const char* name)
{
    auto* bar = named(new ViewScrollBar(orientation, parent), name);
    bar->setRange(-180, 180);
    bar->setValue(0);
    bar->setSingleStep(1);
    bar->setPageStep(1);
    bar->setFocusPolicy(Qt::NoFocus);
    return bar;
}

// A command file in a drop: a local file whose name ends in ".pmo" in any letter case.
QStringList droppedCommandFiles(const QMimeData* data)
{
    QStringList files;
    if (data == nullptr || !data->hasUrls())
        return files;
    // suffix() is the part after the last dot: "a.b.PMO" is taken, "a.pmo.bak" is not. The files
    // keep the order of the drop.
    for (const QUrl& url : data->urls())
        if (url.isLocalFile()
            && QFileInfo(url.toLocalFile())
                    .suffix()
                    .compare(QLatin1String("pmo"), Qt::CaseInsensitive)
                == 0)
            files << url.toLocalFile();
    return files;
}

} // namespace

TForm1::TForm1(std::unique_ptr<TDialogs> dialogs, QWidget* parent)
    : QMainWindow(parent)
    , document_(std::make_shared<DrawingDocument>())
    , dialogs_(dialogs ? std::move(dialogs) : std::make_unique<QtDialogs>())
    , scrollGatherer_([this](QScrollBar* bar, int position) { runScrollHandler(bar, position); })
    , fileFolder_(QDir::currentPath())
    , decimalSeparator_(systemDecimalSeparator())
{
    setWindowTitle(QStringLiteral("Zozazurozi"));
    applyWindowFont(*this);
    setAcceptDrops(true);

    // The controls lie on the client area, which a scroll area holds: it scrolls only on a screen
    // too small for the whole window.
    clientScroll_ = named(new QScrollArea(this), "ClientScroll");
    clientScroll_->setFrameShape(QFrame::NoFrame);
    clientScroll_->setWidgetResizable(true);
    clientScroll_->setBackgroundRole(QPalette::Window);
    // A scroll area takes the focus by default; here it would be a Tab stop that shows nothing.
    clientScroll_->setFocusPolicy(Qt::NoFocus);
    client_ = new QWidget(clientScroll_);
    client_->setMinimumSize(kClientSize);
    clientScroll_->setWidget(client_);
    setCentralWidget(clientScroll_);
    createControls(client_);
    createMenu();
    viewCommands_ = new ViewCommands(
        ViewCommands::Window { document_, PaintBox1, StringGrid1, MainMenu1,
                               [this](const std::exception& error) { showException(error); } },
        this);
    createMenuItems();
    // "Anhalten" can be chosen while the playback plays.
    connect(&viewCommands_->playback(), &Playback::stateChanged, this,
            [this] { refreshMenu(Bearbeiten1); });
    createDialogs();
    setTabOrders();
    recordAnchors();
    connectHandlers();

    client_->resize(kClientSize);
    if (const QScreen* s = screen())
        fitToScreen(s->availableGeometry());
    // The table, the zoom and playback commands and then the window follow the document, in
    // that order.
    document_->subscribe(*tableModel_);
    document_->subscribe(*viewCommands_);
    document_->subscribe(*this);
    FormCreate();
    startKeepingList();
    // The first control of the tab order: a value typed at once goes to "vw".
    focusAndSelect(Edit1);
}

TForm1::~TForm1()
{
    // The window hears no more; its children, which end after its members, leave the document
    // as they end, and the document, which they share, ends after the last of them.
    document_->unsubscribe(*this);
}

// The group boxes come first, as the panels create their controls as children of them. The
// positions are those for a client area of kClientSize; the anchors start from the same layout.
void TForm1::createControls(QWidget* client)
{
    GroupBox1 = named(new QGroupBox(QStringLiteral("Pumobefehle"), client), "GroupBox1");
    GroupBox1->setGeometry(680, 0, 105, 265);
    GroupBox2 = named(new QGroupBox(QStringLiteral("Zeichenfarben"), client), "GroupBox2");
    GroupBox2->setGeometry(680, 272, 105, 153);
    GroupBox3 = named(new QGroupBox(QStringLiteral("Befehlsliste"), client), "GroupBox3");
    GroupBox3->setGeometry(456, 0, 217, 489);
    GroupBox4 = named(new QGroupBox(QStringLiteral("Zeichenfläche"), client), "GroupBox4");
    GroupBox4->setGeometry(6, 0, 443, 489);
    createButtons(client);
    createTablePanel();
    createColourPanel();
    createCommandPanel();
    createDrawingPanel();
}

void TForm1::createButtons(QWidget* client)
{
    Button1 = named(new QPushButton(QStringLiteral("Ausführen"), client), "Button1");
    Button1->setGeometry(680, 432, 105, 25);
    Button2 = named(new QPushButton(QStringLiteral("Rückgängig"), client), "Button2");
    Button2->setGeometry(680, 464, 105, 25);
    // A focused button is pressed by Enter as well as by the space bar.
    Button1->setAutoDefault(true);
    Button2->setAutoDefault(true);
}

void TForm1::createTablePanel()
{
    tableModel_ = new CommandTableModel(document_, this);
    tableModel_->setDecimalSeparator(decimalSeparator_);
    StringGrid1 = named(new CommandTableView(GroupBox3), "StringGrid1");
    StringGrid1->setGeometry(8, 18, 201, 462);
    StringGrid1->setModel(tableModel_);
    StringGrid1->setItemDelegate(new CommandCellDelegate(StringGrid1));
    StringGrid1->verticalHeader()->hide();
    StringGrid1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    StringGrid1->verticalHeader()->setMinimumSectionSize(kRowHeight);
    StringGrid1->verticalHeader()->setDefaultSectionSize(kRowHeight);
    StringGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    StringGrid1->horizontalHeader()->setDefaultSectionSize(50);
    StringGrid1->horizontalHeader()->setHighlightSections(false);
    StringGrid1->horizontalHeader()->setFixedHeight(kRowHeight);
    StringGrid1->horizontalHeader()->setSectionsClickable(false);
    StringGrid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    StringGrid1->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid1->setFocusPolicy(Qt::ClickFocus);
    new NewestRowFollower(StringGrid1);
}

void TForm1::createColourPanel()
{
    ColorGrid1 = named(new TColorGrid(GroupBox2), "ColorGrid1");
    // 88 is four cells of 22 pixels, the fixed size the grid has already given itself.
    ColorGrid1->setGeometry(8, 18, 88, 88);
    ColorGrid1->setFocusPolicy(Qt::StrongFocus);
    Label1 = named(new QLabel(QStringLiteral("VG ... Vordergrund"), GroupBox2), "Label1");
    Label1->setGeometry(8, 112, 88, 13);
    Label2 = named(new QLabel(QStringLiteral("HG ... Hintergrund"), GroupBox2), "Label2");
    Label2->setGeometry(8, 128, 86, 13);
}

void TForm1::createCommandPanel()
{
    // These arrays hold the addresses of the members, so one loop can create each control and
    // store it in its member.
    const std::array<QRadioButton**, 8> radios
        = { &RadioButton1, &RadioButton2, &RadioButton3, &RadioButton4,
            &RadioButton5, &RadioButton6, &RadioButton7, &RadioButton8 };
    const std::array<QLineEdit**, 8> editFields
        = { &Edit1, &Edit2, &Edit3, &Edit4, &Edit5, &Edit6, &Edit7, &Edit8 };
    for (std::size_t i = 0; i < radios.size(); ++i) {
        const int row = 24 * static_cast<int>(i);
        // Button, edit and command share one index: entry i of kCommands belongs to RadioButton(i
        // + 1) and Edit(i + 1). The table needs at least eight entries.
        const CommandInfo& command = kCommands[i];
        auto* radio = new QRadioButton(
            QString::fromLatin1(command.name.data(), static_cast<qsizetype>(command.name.size())),
            GroupBox1);
        radio->setObjectName(QStringLiteral("RadioButton%1").arg(i + 1));
        // The button carries its command, so the entry never derives it from the position.
        radio->setProperty(kCommandProperty, static_cast<int>(command.code));
        // Rows lie 24 pixels apart. For i = 2 the button begins at y = 64 and its edit, two pixels
        // lower, at y = 66.
        radio->setGeometry(8, 16 + row, 89, 25);
        // A radio button is a tab stop exactly while it is checked.
        radio->setFocusPolicy(Qt::ClickFocus);
        // The radio button is the context of its own connection, so the lambda cannot outlive the
        // pointer it holds.
        connect(radio, &QRadioButton::toggled, radio, [radio](bool checked) {
            radio->setFocusPolicy(checked ? Qt::StrongFocus : Qt::ClickFocus);
        });
        *radios[i] = radio;
    }
    // The edits lie over the right part of the radio buttons, so they are created after them.
    for (std::size_t i = 0; i < editFields.size(); ++i) {
        const int row = 24 * static_cast<int>(i);
        auto* edit = new QLineEdit(GroupBox1);
        edit->setObjectName(QStringLiteral("Edit%1").arg(i + 1));
        edit->setGeometry(54, 18 + row, 43, 21);
        // The edit's events reach eventFilter() first, which passes them to editEvent() with the
        // number of the edit.
        edit->installEventFilter(this);
        *editFields[i] = edit;
    }
    // This comes after the toggled connections, so checking the button also makes it a tab stop.
    RadioButton1->setChecked(true);
    CheckBox1 = named(new QCheckBox(QStringLiteral("Pumo zeichnet"), GroupBox1), "CheckBox1");
    CheckBox1->setGeometry(8, 216, 89, 17);
    CheckBox1->setChecked(true);
    CheckBox2 = named(new QCheckBox(QStringLiteral("Pumo zeigen"), GroupBox1), "CheckBox2");
    CheckBox2->setGeometry(8, 240, 89, 17);
    CheckBox2->setChecked(true);
}

void TForm1::createDrawingPanel()
{
    PaintBox1 = named(new TPaintBox(GroupBox4), "PaintBox1");
    // The picture at its start size, one scroll bar below it and one at either side.
    constexpr int kLeft = 32;
    constexpr int kTop = 18;
    constexpr int kGap = 8;
    PaintBox1->setGeometry(kLeft, kTop, kPictureWidth, kPictureHeight);
    PaintBox1->OnPaint = [this](QPainter& painter) { PaintBox1Paint(painter); };
    ScrollBar1 = makeViewScrollBar(Qt::Horizontal, GroupBox4, "ScrollBar1");
    ScrollBar1->setGeometry(kLeft, kTop + kPictureHeight + kGap, kPictureWidth, 17);
    ScrollBar2 = makeViewScrollBar(Qt::Vertical, GroupBox4, "ScrollBar2");
    // The gap of 8, the bar's 16 and another gap of 8 add up to 32, where the picture begins.
    ScrollBar2->setGeometry(kGap, kTop, 16, kPictureHeight);
    ScrollBar3 = makeViewScrollBar(Qt::Vertical, GroupBox4, "ScrollBar3");
    ScrollBar3->setGeometry(kLeft + kPictureWidth + kGap, kTop, 16, kPictureHeight);
}

void TForm1::createMenu()
{
    // The menus and their items are in the window's menu table (ui/WindowMenu.cpp).
    MainMenu1 = named(new QMenuBar(this), "MainMenu1");
    MainMenu1->setFixedHeight(kMenuBarHeight);
    MainMenu1->setStyle(new MenuBarStyle(kMenuBarHeight, MainMenu1));
    setMenuBar(MainMenu1);
}

void TForm1::createDialogs()
{
    OpenDialog1 = named(new TFileDialog(TFileDialog::Kind::Open, this), "OpenDialog1");
    SaveDialog1 = named(new TFileDialog(TFileDialog::Kind::Save, this), "SaveDialog1");
}

void TForm1::setTabOrders()
{
    // Groups in the order GroupBox1, GroupBox2, the two buttons, GroupBox3, GroupBox4; inside
    // GroupBox1 the edits, the check boxes, then the radio buttons.
    QWidget* previous = Edit1;
    // setTabOrder() links just two widgets, so each one placed becomes the predecessor of the
    // next. Leaving one out or calling in another order changes the chain.
    const auto chain = [&previous](QWidget* next) {
        QWidget::setTabOrder(previous, next);
        previous = next;
    };
    // Edit1 is already the start of the chain and must not be linked to itself.
    for (QLineEdit* edit : edits())
        if (edit != Edit1)
            chain(edit);
    chain(CheckBox1);
    chain(CheckBox2);
    // All eight buttons get a place in the chain, although only the checked one accepts Tab. The
    // place is then right whichever button is checked later.
    for (QRadioButton* radio : radioButtons())
        chain(radio);
    chain(ColorGrid1);
    chain(Button1);
    // The chain ends here: StringGrid1 takes the focus by click only, and the scroll bars take
    // none.
    chain(Button2);
}

// Records for each control the edges it is tied to and the size of its parent in the start layout.
// Group boxes and buttons are measured against the client area, the others against the group box
// they lie in. A control added to the layout needs an entry here to take part.
void TForm1::recordAnchors()
{
    constexpr Qt::Edges kAll = Qt::LeftEdge | Qt::TopEdge | Qt::RightEdge | Qt::BottomEdge;
    anchors_.add(GroupBox1, Qt::TopEdge | Qt::RightEdge, kClientSize);
    anchors_.add(GroupBox2, Qt::TopEdge | Qt::RightEdge, kClientSize);
    anchors_.add(GroupBox3, Qt::TopEdge | Qt::RightEdge | Qt::BottomEdge, kClientSize);
    anchors_.add(GroupBox4, kAll, kClientSize);
    anchors_.add(Button1, Qt::RightEdge | Qt::BottomEdge, kClientSize);
    anchors_.add(Button2, Qt::RightEdge | Qt::BottomEdge, kClientSize);
    anchors_.add(StringGrid1, kAll, kGroupBox3Size);
    anchors_.add(PaintBox1, kAll, kGroupBox4Size);
    anchors_.add(ScrollBar1, Qt::LeftEdge | Qt::RightEdge | Qt::BottomEdge, kGroupBox4Size);
    anchors_.add(ScrollBar2, Qt::LeftEdge | Qt::TopEdge | Qt::BottomEdge, kGroupBox4Size);
    anchors_.add(ScrollBar3, Qt::TopEdge | Qt::RightEdge | Qt::BottomEdge, kGroupBox4Size);
    // Installed once all anchors are recorded, as the filter applies them at every resize of the
    // client area.
    client_->installEventFilter(this);
}

void TForm1::connectHandlers()
{
    connect(Button1, &QPushButton::clicked, this, guarded([this] { Button1Click(); }));
    connect(Button2, &QPushButton::clicked, this, guarded([this] { Button2Click(); }));
    const auto radios = radioButtons();
    for (std::size_t i = 0; i < radios.size(); ++i) {
        const int n = static_cast<int>(i) + 1;
        connect(radios[i], &QRadioButton::clicked, this,
                guarded([this, i] { (this->*kRadioButtonClicks[i])(); }));
        // Text pasted or dropped into an edit chooses its command, as typing does.
        connect(edits()[i], &QLineEdit::textEdited, this,
                guarded([this, n] { chooseCommandOf(n); }));
    }
    connect(CheckBox2, &QCheckBox::clicked, this, guarded([this] { CheckBox2Click(); }));
    connect(ColorGrid1, &TColorGrid::Change, this, guarded([this] { ColorGrid1Change(); }));
    connectScrollBar(ScrollBar1, &TForm1::ScrollBar1Scroll);
    connectScrollBar(ScrollBar2, &TForm1::ScrollBar2Scroll);
    connectScrollBar(ScrollBar3, &TForm1::ScrollBar3Scroll);
    // Every change of the list ends in a redraw.
    connect(this, &TForm1::pictureDrawn, this, [this] { followRepetitionMark(); });
}

// Ties a bar to its handler through the gatherer, so the handler runs from runScrollHandler() and
// not from the signal itself. The handler takes the position by reference and may change it.
void TForm1::connectScrollBar(QScrollBar* bar, void (TForm1::*handler)(int&))
{
    // Every step reports the new position before the bar shows it.
    connect(bar, &QAbstractSlider::actionTriggered, this,
            [this, bar](int) { scrollGatherer_.report(bar); });
    // The end of a drag reports the position once more, unchanged.
    connect(bar, &QAbstractSlider::sliderReleased, this,
            [this, bar] { scrollGatherer_.report(bar); });
    scrollHandlers_.push_back({ bar, handler });
    // The filter is what brings wheel and release events to scrollBarEvent().
    bar->installEventFilter(this);
}

void TForm1::runScrollHandler(QScrollBar* bar, int position)
{
    const auto found = std::find_if(scrollHandlers_.cbegin(), scrollHandlers_.cend(),
                                    [bar](const ScrollHandler& h) { return h.bar == bar; });
    // A bar that was never connected has no handler, and its step is dropped.
    if (found == scrollHandlers_.cend())
        return;
    // The handler works on a copy of the position. If it changed the copy, the bar is set to the
    // new value, held within its range: 190 would become 180. An unchanged position leaves the bar
    // alone.
    guarded([this, bar, handler = found->handler, position] {
        int scrollPos = position;
        (this->*handler)(scrollPos);
        if (scrollPos != position)
            bar->setSliderPosition(qBound(bar->minimum(), scrollPos, bar->maximum()));
    })();
}

// Returns true when the event has been dealt with here, false when it should take its usual way to
// the bar. A short arrow click from 10 thus gives two reports of 11, one from the press through
// actionTriggered and one from the release.
bool TForm1::scrollBarEvent(QScrollBar* bar, QEvent* event)
{
    // An arrow or trough click ends with the release, a wheel step with the step itself: the bar
    // sees the event first, then its position is reported once more.
    const bool endsAStep = event->type() == QEvent::Wheel
        || (event->type() == QEvent::MouseButtonRelease && !bar->isSliderDown());
    // Letting go of a dragged thumb is left out, as sliderReleased reports it already; other
    // events are of no interest here.
    if (!endsAStep)
        return false;
    scrollGatherer_.deliver([this, bar, event] {
        // The filter is off while the event is sent on, or it would catch the same event again and
        // never come to an end.
        bar->removeEventFilter(this);
        QCoreApplication::sendEvent(bar, event);
        bar->installEventFilter(this);
        // Reported after the bar has handled the event, so the position is the new one.
        scrollGatherer_.report(bar);
    });
    // The bar has already had the event through sendEvent(); false would deliver it a second time.
    return true;
}

bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == client_ && event->type() == QEvent::Resize) {
        // The anchors come first, as FormResize() takes the picture's size from the PaintBox1 they
        // have just moved. The result is false so that the client area still handles the resize
        // itself.
        anchors_.apply();
        guarded([this] { FormResize(); })();
        return false;
    }
    if (auto* bar = qobject_cast<QScrollBar*>(watched))
        return scrollBarEvent(bar, event);
    const auto fields = edits();
    // Index i stands for edit i + 1, the number editEvent() expects.
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (watched == fields[i])
            return editEvent(static_cast<int>(i) + 1, event);
    return QMainWindow::eventFilter(watched, event);
}

void TForm1::fitToScreen(const QRect& available)
{
    // The frame a window manager adds, as the layout's outer size gives it; the layout's
    // window is smaller only where the screen cannot hold it.
    constexpr QMargins kFrame { 4, 24, 4, 4 };
    const QSize room = available.size()
        - QSize(kFrame.left() + kFrame.right(), kFrame.top() + kFrame.bottom() + kMenuBarHeight);
    QSize least = kClientSize;
    // Where one direction scrolls, its scroll bar takes room of the other as well.
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, clientScroll_);
    if (room.height() < least.height())
        least.rwidth() += bar;
    if (room.width() < least.width())
        least.rheight() += bar;
    least = least.boundedTo(room.expandedTo(kLeastClientSize));
    clientScroll_->setMinimumSize(least);
    // The window's own smallest size follows now, not at the next layout pass.
    layout()->activate();
    resize(least.width(), least.height() + kMenuBarHeight);
    move(available.center() - QPoint(width() / 2, height() / 2));
}

void TForm1::FormCreate()
{
    fehler = 0;
    const auto fields = edits();
    for (std::size_t i = 0; i < fields.size(); ++i)
        fields[i]->setText(
            QString::fromStdString(formatNumber(kCommands[i].startValue, decimalSeparator_)));
    StartTab(StringGrid1);
    document_->start(PaintBox1->width(), PaintBox1->height(), ColorGrid1->ForegroundColor(),
                     ColorGrid1->BackgroundColor());
}

void TForm1::Zeichnen(double dx, double dy, double dz)
{
    // Draws just what changed where the last redraws kept enough; the window follows in
    // pictureChanged.
    document_->turn(dx, dy, dz);
}

void TForm1::changed(std::size_t)
{
    // The table has followed on its own; the list grows at its end, and the table with it.
    StringGrid1->scrollToBottom();
    noticeKeepingFailure();
}

void TForm1::viewChanged()
{
    if (scrolling_)
        return;
    // Positions set by the program raise no scroll handler.
    ScrollBar1->setValue(static_cast<int>(winkel_y));
    ScrollBar2->setValue(static_cast<int>(winkel_x));
    ScrollBar3->setValue(static_cast<int>(winkel_z));
}

void TForm1::keptWorkChanged()
{
    offerLeftDrawing();
}

void TForm1::pictureChanged(const PictureChange& change)
{
    if (change.whole)
        PaintBox1->update();
    else
        PaintBox1->update(
            QRect(change.left, change.top, change.right - change.left, change.bottom - change.top));
    emit pictureDrawn();
}

void TForm1::PaintBox1Paint(QPainter& painter)
{
    if (pumoliste.Width() <= 0 || pumoliste.Height() <= 0)
        return;
    // A playback, or a screen with more pixels than the picture, shows a picture of its own.
    if (viewCommands_->paint(painter))
        return;
    document_->drawListPicture();
    painter.drawImage(0, 0, pictureImage(pumoliste));
}

void TForm1::FormResize()
{
    document_->setPictureSize(PaintBox1->width(), PaintBox1->height());
}

void TForm1::FormClose()
{
    // The drawing stays in the state folder for the next start.
    document_->leave();
}

void TForm1::dragEnterEvent(QDragEnterEvent* event)
{
    // One command file among the dropped items is enough to accept the drag; dropEvent() filters
    // again and leaves the others out.
    if (!droppedCommandFiles(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void TForm1::dropEvent(QDropEvent* event)
{
    const QStringList files = droppedCommandFiles(event->mimeData());
    if (files.isEmpty())
        return;
    event->acceptProposedAction();
    openCommandFiles(files);
}

void TForm1::closeEvent(QCloseEvent* event)
{
    guarded([this] { FormClose(); })();
    // Accepted without a condition, so the window closes without asking the user.
    event->accept();
}

// Shows the table with its column widths and no commands. Another kind of model makes the cast
// yield null, and the rows are then left as they are.
void TForm1::StartTab(QTableView* grid)
{
    applyTableShape(grid);
    if (auto* model = qobject_cast<CommandTableModel*>(grid->model()))
        model->showCommands(0);
}

void TForm1::TabAusgabe(QTableView* grid)
{
    // The empty shape and all commands in one reset: the model formats only the rows the view
    // shows, so this costs the same for ten commands or a million.
    applyTableShape(grid);
    if (auto* model = qobject_cast<CommandTableModel*>(grid->model()))
        model->showCommands(pumoliste.count());
    pumoliste.startsetzen();
    // The list grows at its end; the table follows it.
    grid->scrollToBottom();
}

// The first column is narrower than the rest. The widths are set anew with each output of the
// table, so a width changed elsewhere does not last.
void TForm1::applyTableShape(QTableView* grid) const
{
    grid->setColumnWidth(0, 30);
    for (int column = 1; column < CommandTableModel::kColumns; ++column)
        grid->setColumnWidth(column, 50);
}

// The window uses its copy for numbers in the edits, the model its own for the table, so both must
// change together. Text already in the edits is not rewritten.
void TForm1::setDecimalSeparator(char separator)
{
    decimalSeparator_ = separator;
    tableModel_->setDecimalSeparator(separator);
}

void TForm1::showException(const std::exception& error)
{
    // what() is read as UTF-8, so messages with umlauts must be encoded that way.
    dialogs_->showMessage(this, QApplication::applicationName(),
                          errorBoxText(QString::fromUtf8(error.what())), QMessageBox::Critical);
}

void TForm1::showEarlierContentNotices()
{
    // Each notice gets its own box, and the next appears when the user has closed the one before.
    for (const EarlierContent& found : takeEarlierContentNotices())
        dialogs_->showMessage(this, QStringLiteral("Information"),
                              QString::fromUtf8(found.message()), QMessageBox::Information);
}

// The array is built from the members at each call, so it holds usable pointers only after
// createCommandPanel(). Its order is relied upon: index i matches edits()[i] and kCommands[i].
std::array<QRadioButton*, 8> TForm1::radioButtons() const
{
    return { RadioButton1, RadioButton2, RadioButton3, RadioButton4,
             RadioButton5, RadioButton6, RadioButton7, RadioButton8 };
}

std::array<QLineEdit*, 8> TForm1::edits() const
{
    return { Edit1, Edit2, Edit3, Edit4, Edit5, Edit6, Edit7, Edit8 };
}
