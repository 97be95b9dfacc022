/*
 * Moves the number of shown commands along with a timer and an elapsed clock. Each tick works out
 * from the clock where the playback ought to be, so late ticks are made up for, and stops at the
 * list's end. Changes of position go through moveTo and changes of state through setState, so the
 * signals follow. The list's length is asked anew each time, so it may change between ticks.
 */
#include "ui/Playback.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

struct SpeedSetting
{
    double commandsPerSecond;
    int tickMilliseconds;
};

// Indexed by Speed, so the rows must keep that enum's order.
constexpr SpeedSetting kSpeeds[] = {
    { 2, 500 }, // slow: time to follow every turn
    { 10, 100 }, // medium
    { 60, 16 }, // fast: a command per screen refresh, or more for long lists
};

} // namespace

Playback::Playback(Shown shown, QObject* parent)
    : QObject(parent)
    , shown_(std::move(shown))
{
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, [this] { tick(); });
}

std::size_t Playback::position() const
{
    const std::size_t n = shown_.listLength();
    return state_ == State::stopped ? n : std::min(shown_.count(), n);
}

double Playback::rate(std::size_t n) const
{
    const SpeedSetting& s = kSpeeds[static_cast<int>(speed_)];
    // A list of 3600 commands needs 3600 / 18 = 200 a second; up to 1080 commands the table's 60
    // are enough.
    if (speed_ == Speed::fast)
        return std::max(s.commandsPerSecond, static_cast<double>(n) / kFastestSeconds);
    return s.commandsPerSecond;
}

void Playback::restartClock()
{
    // Time counts from the position reached now; otherwise setSpeed would apply the new speed to
    // the time already played.
    clockStart_ = position();
    clock_.start();
    timer_.start(kSpeeds[static_cast<int>(speed_)].tickMilliseconds);
}

void Playback::play()
{
    const std::size_t n = shown_.listLength();
    if (n == 0)
        return;
    // Read before setState, as position depends on the state. A playback paused at the end begins
    // again at 0.
    const std::size_t from = state_ == State::paused && position() < n ? position() : 0;
    setState(State::playing);
    moveTo(from);
    restartClock();
}

void Playback::pause()
{
    if (state_ != State::playing)
        return;
    timer_.stop();
    setState(State::paused);
}

void Playback::stop()
{
    if (state_ == State::stopped)
        return;
    timer_.stop();
    setState(State::stopped);
}

void Playback::pauseAt(std::size_t position)
{
    timer_.stop();
    setState(State::paused);
    moveTo(position);
}

void Playback::stepForward()
{
    const std::size_t from = position();
    pauseAt(std::min(from + 1, shown_.listLength()));
}

void Playback::stepBack()
{
    const std::size_t from = position();
    pauseAt(from > 0 ? from - 1 : 0);
}

void Playback::showUpTo(std::size_t n)
{
    if (state_ == State::paused)
        moveTo(std::min(n, shown_.listLength()));
}

void Playback::setSpeed(Speed speed)
{
    speed_ = speed;
    if (state_ == State::playing)
        restartClock();
}

void Playback::tick()
{
    const std::size_t n = shown_.listLength();
    const std::size_t at = position();
    if (at >= n) {
        stop();
        return;
    }
    // As far as the clock says, at least one command: a tick that came late catches up.
    const double due = static_cast<double>(clockStart_)
        + std::floor(rate(n) * static_cast<double>(clock_.elapsed()) / 1000.0);
    std::size_t next = at + 1;
    // At 10 a second, started at 0 and now at 1, 350 ms give floor(3.5) = 3, so 3 is shown rather
    // than 2. Comparing as double keeps the cast within the list's range.
    if (due > static_cast<double>(next))
        next = due >= static_cast<double>(n) ? n : static_cast<std::size_t>(due);
    next = std::min(next, n);
    moveTo(next);
    if (next >= n)
        stop();
}

void Playback::moveTo(std::size_t position)
{
    shown_.showFirst(position);
    emit positionChanged(position);
}

void Playback::setState(State state)
{
    if (state_ == state)
        return;
    state_ = state;
    emit stateChanged(state_);
}
