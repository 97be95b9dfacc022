#pragma once

#include "commands/MoveObserver.h"
#include "commands/Pumoliste_U.h"
#include "writers/PictureSettings.h"

#include <functional>

// Replays a drawing once, telling the observer every move. Every model of a drawing (OBJ, STL,
// 3MF) is made from the moves of such a call, and one call serves all the models written
// together: a replay of a large drawing costs as much as reading it.
using MoveReplay = std::function<void(MoveObserver&)>;

// The replay of the list under the picture's view, the very replay that draws its picture.
MoveReplay movesOf(tpumoliste& liste, const PictureSettings& picture);
