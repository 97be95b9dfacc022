#pragma once

#include "commands/CommandStore.h"

#include <ostream>

// The command table as text: one line per command, oldest first, with the window's four cells
// (row number, "name value", colour name, "ab"/"hoch") separated by tabs.
void writeCommandListing(std::ostream& out, const CommandStore& records, char decimalSeparator);
