#pragma once

#include "commands/MoveObserver.h"

#include <initializer_list>
#include <vector>

// Tells each of several observers every move, in the order given, so that writers fed by the
// moves of a drawing share one replay of it.
class MoveFanOut : public MoveObserver
{
public:
    MoveFanOut(std::initializer_list<MoveObserver*> observers)
        : observers_(observers)
    {
    }

    void moved(const TurtleMove& move) override
    {
        for (MoveObserver* observer : observers_)
            observer->moved(move);
    }

private:
    std::vector<MoveObserver*> observers_;
};
