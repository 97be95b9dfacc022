// The application's last line of defence: whatever leaves an event handler is shown once
// through the dialogs the window uses, and the program and its event loop go on.

#include "FakeDialogs.h"
#include "ui/TApplication.h"

#include <QDir>
#include <QEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QTest>
#include <QTimer>

#include <cstddef>
#include <functional>
#include <stdexcept>

namespace {

const QEvent::Type kThrowEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

// Counts the events of kThrowEvent it gets and lets its hook throw from the handler.
class Thrower : public QObject
{
public:
    std::function<void()> raise;
    int handled = 0;

    bool event(QEvent* event) override
    {
        if (event->type() != kThrowEvent)
            return QObject::event(event);
        ++handled;
        raise();
        return true;
    }
};

struct NotAStandardException
{
};

struct ThrowCase
{
    const char* name;
    void (*raise)();
    const char* expected;
};

// The expected texts are the messages with the "." the error box adds after a letter.
constexpr ThrowCase kCases[] = {
    { "runtime_error", [] { throw std::runtime_error("Datei nicht gefunden"); },
      "Datei nicht gefunden." },
    { "message in UTF-8", [] { throw std::runtime_error("Übung.pmo fehlt"); }, "Übung.pmo fehlt." },
    { "int", [] { throw 42; }, "Unbekannter Fehler." },
    { "own type", [] { throw NotAStandardException {}; }, "Unbekannter Fehler." },
};

TApplication& application()
{
    return *qobject_cast<TApplication*>(QCoreApplication::instance());
}

} // namespace

class TestApplication : public QObject
{
    Q_OBJECT

private slots:
    void init() { application().setDialogs(&dialogs_); }

    void cleanup()
    {
        application().setDialogs(nullptr);
        dialogs_.messages.clear();
    }

    void postedEventThatThrowsShowsOneBoxAndTheLoopGoesOn_data()
    {
        QTest::addColumn<std::size_t>("index");
        for (std::size_t i = 0; i < std::size(kCases); ++i)
            QTest::newRow(kCases[i].name) << i;
    }

    void postedEventThatThrowsShowsOneBoxAndTheLoopGoesOn()
    {
        QFETCH(std::size_t, index);
        const ThrowCase& c = kCases[index];
        Thrower thrower;
        thrower.raise = c.raise;
        QEventLoop loop;
        int later = 0;
        QCoreApplication::postEvent(&thrower, new QEvent(kThrowEvent));
        // Queued after the throwing event, so it runs only if the loop survived that one.
        QMetaObject::invokeMethod(
            &thrower,
            [&] {
                ++later;
                loop.exit(0);
            },
            Qt::QueuedConnection);
        // Only against a hang: a loop that dies never gets here.
        QTimer::singleShot(10'000, &loop, [&loop] { loop.exit(1); });

        QCOMPARE(loop.exec(), 0);
        QCOMPARE(thrower.handled, 1);
        QCOMPARE(later, 1);
        QCOMPARE(dialogs_.messages.size(), std::size_t { 1 });
        const ShownMessage& shown = dialogs_.messages[0];
        QCOMPARE(shown.text, QString::fromUtf8(c.expected));
        QCOMPARE(shown.caption, QCoreApplication::applicationName());
        QCOMPARE(shown.icon, QMessageBox::Critical);
    }

    void sentEventThatThrowsCountsAsNotHandled()
    {
        Thrower thrower;
        thrower.raise = [] { throw std::runtime_error("Zu wenig Arbeitsspeicher"); };
        QEvent event(kThrowEvent);
        QVERIFY(!QCoreApplication::sendEvent(&thrower, &event));
        QCOMPARE(dialogs_.messages.size(), std::size_t { 1 });
        QCOMPARE(dialogs_.messages[0].text, QString("Zu wenig Arbeitsspeicher."));

        thrower.raise = [] {};
        QVERIFY(QCoreApplication::sendEvent(&thrower, &event));
        QCOMPARE(thrower.handled, 2);
        QCOMPARE(dialogs_.messages.size(), std::size_t { 1 });
    }

    // Under Wayland the desktop matches windows to their menu entry by this name alone.
    void desktopFileNameIsTheMenuEntrys()
    {
        const QStringList entries
            = QDir(QStringLiteral(DESKTOP_DIR)).entryList({ QStringLiteral("*.desktop") });
        QCOMPARE(entries.size(), 1);
        QCOMPARE(QGuiApplication::desktopFileName() + QStringLiteral(".desktop"), entries[0]);
    }

private:
    FakeDialogs dialogs_;
};

int main(int argc, char** argv)
{
    TApplication app(argc, argv);
    TestApplication test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_application.moc"
