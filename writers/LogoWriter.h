#pragma once

#include "commands/CommandStore.h"
#include "commands/RecordPieces.h"

#include <ostream>

// The turn that brings a Logo turtle from its usual start (looking up the screen, back towards
// the viewer) into ours (looking right along +x, back towards the viewer).
inline constexpr const char* kLogoStartTurn = "RT 90";

// Writes the commands as Logo text in the command set of 3D Logo systems: the start turn, then
// one line per command, with PENUP/PENDOWN and SETPENCOLOR [r g b] (0 to 255) written first and
// whenever they change. Codes outside 1 to 8 and values that are not finite become comments.
void writeLogo(std::ostream& out, const CommandStore& records);

// The same for records handed out piece by piece, as a file is read, none of them kept.
void writeLogo(std::ostream& out, const RecordSource& source);
