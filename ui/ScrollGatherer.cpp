#include "ui/ScrollGatherer.h"

#include <QCoreApplication>
#include <QScrollBar>

#include <algorithm>
#include <utility>

ScrollGatherer::ScrollGatherer(Handler handler)
    : handler_(std::move(handler))
{
}

void ScrollGatherer::deliver(const std::function<void()>& delivery)
{
    if (phase_ != Phase::Idle) {
        delivery();
        return;
    }
    phase_ = Phase::Delivering;
    delivery();
    // Input that came in while the last redraw ran is waiting now; take its steps in as well.
    phase_ = Phase::Draining;
    QCoreApplication::processEvents();
    phase_ = Phase::Idle;
    runSteps();
}

void ScrollGatherer::report(QScrollBar* bar)
{
    if (phase_ == Phase::Idle) {
        deliver([this, bar] { report(bar); });
        return;
    }
    if (phase_ == Phase::Draining)
        queued_ = true;
    steps_.push_back({ bar, bar->sliderPosition() });
}

void ScrollGatherer::runSteps()
{
    std::vector<Step> steps;
    steps.swap(steps_);
    const bool queued = std::exchange(queued_, false);
    if (!queued && !thumbMovedOn(steps)) {
        for (const Step& step : steps)
            handler_(step.bar, step.position);
        return;
    }
    // Steps of one bar in a row become one step to where that bar stood last; the order of the
    // bars is kept, as turns about different axes do not commute.
    for (std::size_t first = 0; first < steps.size();) {
        QScrollBar* const bar = steps[first].bar;
        std::size_t end = first + 1;
        while (end < steps.size() && steps[end].bar == bar)
            ++end;
        const bool lastRunOfBar
            = std::none_of(steps.cbegin() + static_cast<std::ptrdiff_t>(end), steps.cend(),
                           [bar](const Step& s) { return s.bar == bar; });
        handler_(bar, lastRunOfBar ? bar->sliderPosition() : steps[end - 1].position);
        first = end;
    }
}

// A dragged thumb moves on without reporting while its bar is busy with a step of its own.
bool ScrollGatherer::thumbMovedOn(const std::vector<Step>& steps)
{
    for (auto step = steps.crbegin(); step != steps.crend(); ++step) {
        const bool lastOfBar = std::none_of(steps.crbegin(), step,
                                            [&step](const Step& s) { return s.bar == step->bar; });
        if (lastOfBar && step->bar->sliderPosition() != step->position)
            return true;
    }
    return false;
}
