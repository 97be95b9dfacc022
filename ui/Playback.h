#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <cstddef>
#include <functional>

// Plays the command list back one command at a time. How many commands the picture shows is
// the drawing's (its document's); the playback only steps it, through Shown, and draws nothing
// itself.
//
// States: stopped (the whole drawing), playing (the position advances with the timer) and paused
// (the position moves only by steps or by showUpTo). At the fastest speed any list plays within
// kFastestSeconds: the position then advances by as many commands per tick as that needs.
class Playback : public QObject
{
    Q_OBJECT

public:
    enum class State { stopped, playing, paused };
    enum class Speed { slow, medium, fast };

    static constexpr double kFastestSeconds = 18;

    // What the playback steps.
    struct Shown
    {
        // How many commands the list holds now.
        std::function<std::size_t()> listLength;
        // How many of them the picture shows, and the picture of the first n.
        std::function<std::size_t()> count;
        std::function<void(std::size_t n)> showFirst;
    };

    explicit Playback(Shown shown, QObject* parent = nullptr);

    State state() const { return state_; }
    Speed speed() const { return speed_; }
    // Commands the picture shows; the whole list while stopped.
    std::size_t position() const;

    // Plays from the first command, or on from where it was paused.
    void play();
    void pause();
    // Back to the whole drawing.
    void stop();
    // One command more or less; a playing playback pauses first, a stopped one pauses at its end.
    void stepForward();
    void stepBack();
    // While paused: shows the first n commands.
    void showUpTo(std::size_t n);
    void setSpeed(Speed speed);

signals:
    // The picture shows the first `position` commands now.
    void positionChanged(std::size_t position);
    void stateChanged(Playback::State state);

private:
    void tick();
    void moveTo(std::size_t position);
    void setState(State state);
    // Commands per second at the current speed for a list of n commands.
    double rate(std::size_t n) const;
    void restartClock();
    void pauseAt(std::size_t position);

    Shown shown_;
    QTimer timer_;
    QElapsedTimer clock_;
    State state_ = State::stopped;
    Speed speed_ = Speed::medium;
    // Where the clock started, so that slow ticks do not slow the playback down.
    std::size_t clockStart_ = 0;
};
