#pragma once

#include "commands/Befehl.h"

#include <vector>

// The drawing shown in the user guide's screenshot: ten coloured pentagrams, each rolled a
// tenth of a turn about the heading against the one before, so the figure shows its depth.
std::vector<tbefehl> screenshotDrawing();
