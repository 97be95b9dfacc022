#pragma once

#include <string>
#include <string_view>

// A file name or argument as it may appear in a message: control characters, DEL, the C1
// controls and bytes that are no valid UTF-8 are written as \n, \t, \e or \xNN, and a backslash
// as \\, so that a name can neither start a new line nor steer the terminal.
std::string shownName(std::string_view name);
