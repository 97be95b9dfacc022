// What the window repaints when the view turns in a large window, and that what it then shows is
// what a fresh painting of the whole window shows.

#include "ui/TPaintBox.h"
#include "ui/Vezodoziri3_U.h"

#include "WindowFixture.h"

#include <QGroupBox>
#include <QImage>
#include <QPaintEvent>
#include <QPixmap>
#include <QRegion>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTableView>
#include <QTest>

#include <map>

namespace {

// The region each widget was asked to paint, over every paint event while it listens.
class PaintLog : public QObject
{
public:
    PaintLog() { QApplication::instance()->installEventFilter(this); }
    ~PaintLog() override { QApplication::instance()->removeEventFilter(this); }
    PaintLog(const PaintLog&) = delete;
    PaintLog& operator=(const PaintLog&) = delete;

    QRegion paintedIn(const QWidget* widget) const
    {
        const auto found = painted_.find(widget);
        return found == painted_.end() ? QRegion() : found->second;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType())
            painted_[static_cast<QWidget*>(watched)] += static_cast<QPaintEvent*>(event)->region();
        return false;
    }

private:
    std::map<const QWidget*, QRegion> painted_;
};

// The slider's place as the style puts it for the bar's range and position, from an option
// filled here rather than by the bar.
QRect sliderOf(const QScrollBar* bar)
{
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.subControls = QStyle::SC_All;
    option.orientation = bar->orientation();
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = bar->sliderPosition();
    option.sliderValue = bar->value();
    option.singleStep = bar->singleStep();
    option.pageStep = bar->pageStep();
    option.upsideDown = false;
    if (bar->orientation() == Qt::Horizontal)
        option.state |= QStyle::State_Horizontal;
    return bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider,
                                        bar);
}

QScrollBar* barNumber(const TForm1& form, int n)
{
    return n == 1 ? form.ScrollBar1 : n == 2 ? form.ScrollBar2 : form.ScrollBar3;
}

// The window at about the size of a 1600 x 1000 screen, its layout and first painting done.
struct LargeWindow : WindowFixture
{
    LargeWindow()
        : WindowFixture(std::nullopt, false)
    {
        form->resize(form->size() + QSize(800, 480));
        QApplication::processEvents();
        paintNow();
    }

    // What the window marked for repainting, painted as its next update does.
    void paintNow() const { QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest); }

    // GroupBox4 with the picture and the three bars: as the window holds it now, and as a
    // painting of the whole window from nothing draws it.
    QImage shownDrawingPanel() const
    {
        return form->screen()
            ->grabWindow(form->winId())
            .toImage()
            .convertToFormat(QImage::Format_RGB32)
            .copy(panelRect());
    }
    QImage freshDrawingPanel() const
    {
        return form->grab().toImage().convertToFormat(QImage::Format_RGB32).copy(panelRect());
    }
    QRect panelRect() const
    {
        return QRect(form->GroupBox4->mapTo(form.get(), QPoint(0, 0)), form->GroupBox4->size());
    }
};

// One action on a scroll bar, as the test tables write it.
void perform(TForm1& form, QScrollBar* bar, const QString& step)
{
    if (step == "arrow+")
        bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    else if (step == "arrow-")
        bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
    else if (step == "max")
        bar->triggerAction(QAbstractSlider::SliderToMaximum);
    else if (step == "min")
        bar->triggerAction(QAbstractSlider::SliderToMinimum);
    else if (step.startsWith("drag ")) {
        bar->setSliderDown(true);
        bar->setSliderPosition(step.mid(5).toInt());
    } else if (step == "release")
        bar->setSliderDown(false);
    else if (step == "press groove") {
        // Halfway between the slider and the bar's far end: a page step, then held.
        const QRect slider = sliderOf(bar);
        const QPoint at = bar->orientation() == Qt::Vertical
            ? QPoint(slider.center().x(), (slider.bottom() + bar->height()) / 2)
            : QPoint((slider.right() + bar->width()) / 2, slider.center().y());
        QTest::mousePress(bar, Qt::LeftButton, {}, at);
    } else if (step == "release groove")
        QTest::mouseRelease(bar, Qt::LeftButton);
    else if (step == "Neu zeichnen")
        form.Neuzeichnen1Click();
    else if (step == "narrower")
        form.resize(form.size() - QSize(300, 200));
    else
        QFAIL(qPrintable("unknown step " + step));
}

} // namespace

class TestViewBarPainting : public QObject
{
    Q_OBJECT

private slots:
    void stepRepaintsPictureAndMovedSlider_data();
    void stepRepaintsPictureAndMovedSlider();
    void shownPanelIsAFreshPainting_data();
    void shownPanelIsAFreshPainting();
};

void TestViewBarPainting::stepRepaintsPictureAndMovedSlider_data()
{
    QTest::addColumn<int>("bar");
    QTest::addColumn<QString>("step");
    QTest::newRow("ScrollBar2 arrow down") << 2 << "arrow+";
    QTest::newRow("ScrollBar2 arrow up") << 2 << "arrow-";
    QTest::newRow("ScrollBar1 arrow right") << 1 << "arrow+";
    QTest::newRow("ScrollBar3 arrow up") << 3 << "arrow-";
    QTest::newRow("ScrollBar3 dragged to 40") << 3 << "drag 40";
    QTest::newRow("ScrollBar1 to its end") << 1 << "max";
}

// A step moves the slider a pixel or two along a bar nearly as long as the picture: the bar,
// and the panel behind it, are repainted only where the slider was and is, the table and the
// other controls not at all.
void TestViewBarPainting::stepRepaintsPictureAndMovedSlider()
{
    QFETCH(int, bar);
    QFETCH(QString, step);
    LargeWindow window;
    TForm1& form = *window.form;
    QScrollBar* const moved = barNumber(form, bar);
    const QRect before = sliderOf(moved);

    const PaintLog log;
    perform(form, moved, step);
    window.paintNow();
    const QRect after = sliderOf(moved);
    QVERIFY(before != after);

    QCOMPARE(log.paintedIn(form.PaintBox1), QRegion(form.PaintBox1->rect()));
    // The slider where it was and where it is, with a few pixels about it for its outline.
    constexpr int kOutline = 4;
    const QRect sliderPlaces
        = before.united(after).adjusted(-kOutline, -kOutline, kOutline, kOutline);
    const QRegion barPainted = log.paintedIn(moved);
    QVERIFY(!barPainted.isEmpty());
    QVERIFY2(sliderPlaces.contains(barPainted.boundingRect()),
             qPrintable(QString("bar painted %1,%2 %3x%4 beyond the slider's places")
                            .arg(barPainted.boundingRect().x())
                            .arg(barPainted.boundingRect().y())
                            .arg(barPainted.boundingRect().width())
                            .arg(barPainted.boundingRect().height())));
    const QRect behindSlider = sliderPlaces.translated(moved->pos());
    QVERIFY(behindSlider.contains(log.paintedIn(form.GroupBox4).boundingRect())
            || log.paintedIn(form.GroupBox4).isEmpty());
    for (int other = 1; other <= 3; ++other)
        if (other != bar)
            QVERIFY(log.paintedIn(barNumber(form, other)).isEmpty());
    QVERIFY(log.paintedIn(form.StringGrid1->viewport()).isEmpty());
    QVERIFY(log.paintedIn(form.GroupBox1).isEmpty());
    QVERIFY(log.paintedIn(form.GroupBox2).isEmpty());
    QVERIFY(log.paintedIn(form.GroupBox3).isEmpty());
}

void TestViewBarPainting::shownPanelIsAFreshPainting_data()
{
    QTest::addColumn<int>("bar");
    QTest::addColumn<QStringList>("steps");
    QTest::newRow("ScrollBar2 down and back up")
        << 2 << QStringList { "arrow+", "arrow+", "arrow+", "arrow-" };
    QTest::newRow("ScrollBar1 to both ends") << 1 << QStringList { "max", "arrow-", "min" };
    QTest::newRow("ScrollBar3 dragged and released")
        << 3 << QStringList { "drag 10", "drag 11", "drag -90", "release" };
    QTest::newRow("ScrollBar2 set back by Neu zeichnen")
        << 2 << QStringList { "arrow+", "arrow+", "Neu zeichnen" };
    QTest::newRow("ScrollBar2 held on its groove")
        << 2 << QStringList { "press groove", "release groove", "arrow+" };
    QTest::newRow("ScrollBar3 stepped after the window shrank")
        << 3 << QStringList { "arrow+", "narrower", "arrow+", "arrow+", "arrow-" };
}

// Whatever was repainted after each step, the drawing panel on the screen is what a painting
// of the whole window from nothing gives: no slider left behind where it was.
void TestViewBarPainting::shownPanelIsAFreshPainting()
{
    QFETCH(int, bar);
    QFETCH(QStringList, steps);
    LargeWindow window;
    TForm1& form = *window.form;
    for (const QString& step : steps) {
        perform(form, barNumber(form, bar), step);
        QApplication::processEvents();
        window.paintNow();
        const QImage shown = window.shownDrawingPanel();
        const QImage fresh = window.freshDrawingPanel();
        QCOMPARE(shown.size(), fresh.size());
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                if (shown.pixel(x, y) != fresh.pixel(x, y))
                    QFAIL(qPrintable(QString("after %1: the panel's pixel %2, %3 is %4, freshly "
                                             "painted %5")
                                         .arg(step)
                                         .arg(x)
                                         .arg(y)
                                         .arg(shown.pixel(x, y), 8, 16)
                                         .arg(fresh.pixel(x, y), 8, 16)));
    }
}

QTEST_MAIN(TestViewBarPainting)
#include "test_view_bar_painting.moc"
