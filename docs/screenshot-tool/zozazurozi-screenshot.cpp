// Builds the main window with a drawing in it and saves what the window shows, for the user
// guide. Run it on a real display or under xvfb-run; scripts/screenshot does both.
#include "docs/screenshot-tool/ScreenshotDrawing.h"
#include "ui/TApplication.h"
#include "ui/Vezodoziri3_U.h"

#include <QDeadlineTimer>
#include <QPixmap>
#include <QScrollBar>
#include <QWindow>

#include <cstdio>

namespace {

// Moves a scroll bar as a drag would, so its handler turns the view and the bar shows it.
void scrollTo(QScrollBar* bar, int position)
{
    bar->setSliderPosition(position);
    bar->triggerAction(QAbstractSlider::SliderMove);
}

bool waitUntilExposed(const QWidget& window)
{
    const QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        if (window.windowHandle() != nullptr && window.windowHandle()->isExposed()) {
            return true;
        }
    }
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    TApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "Usage: zozazurozi-screenshot OUT.png\n");
        return 2;
    }
    TForm1 window;
    for (const tbefehl& b : screenshotDrawing()) {
        window.pumoliste.anfuegen(b);
    }
    window.TabAusgabe(window.StringGrid1);
    window.Zeichnen(0, 0, 0);
    window.show();
    if (!waitUntilExposed(window)) {
        std::fprintf(stderr, "zozazurozi-screenshot: the window was never shown\n");
        return 1;
    }
    scrollTo(window.ScrollBar1, 40);
    scrollTo(window.ScrollBar2, -20);
    QCoreApplication::processEvents();
    if (!window.grab().save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::fprintf(stderr, "zozazurozi-screenshot: %s cannot be written\n", argv[1]);
        return 1;
    }
    return 0;
}
