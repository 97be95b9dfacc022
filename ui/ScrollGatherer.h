#pragma once

#include <functional>
#include <vector>

class QScrollBar;

// Hands the scroll steps of the view's scroll bars to their handler, one input event at a time,
// together with the steps of the input events already queued behind it. A lone event runs the
// handler once per step, as the bar reports them; when further events had queued up (wheel
// notches or thumb moves that came in during a long redraw), the steps of one bar in a row run
// as a single step to the bar's last position, so a slow redraw is not repeated for every notch.
// Turns about one axis add up, so the view ends exactly as if each step had been run.
class ScrollGatherer
{
public:
    using Handler = std::function<void(QScrollBar* bar, int position)>;

    explicit ScrollGatherer(Handler handler);

    // Runs one input event's delivery, which may report steps, then the events queued behind it,
    // then the handler for what was reported.
    void deliver(const std::function<void()>& delivery);
    // One scroll step of the bar at its current position.
    void report(QScrollBar* bar);

private:
    enum class Phase { Idle, Delivering, Draining };

    struct Step
    {
        QScrollBar* bar;
        int position;
    };

    void runSteps();
    static bool thumbMovedOn(const std::vector<Step>& steps);

    Handler handler_;
    std::vector<Step> steps_;
    Phase phase_ = Phase::Idle;
    bool queued_ = false;
};
