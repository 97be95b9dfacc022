#pragma once

#include "commands/MoveObserver.h"

#include <vector>

// Keeps every move a replay reports, in order.
class MoveRecorder : public MoveObserver
{
public:
    std::vector<TurtleMove> moves;

    void moved(const TurtleMove& move) override { moves.push_back(move); }
};
