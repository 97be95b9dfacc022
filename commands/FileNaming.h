#pragma once

#include <string>
#include <string_view>

// The file naming of "Speichern": chosen is the full name from the save dialog, folder the folder
// that takes the place of the current directory (no "/" at its end unless it is the root). The
// result is the part of chosen behind its common beginning with folder, cut at the first
// character of the stop set (codes 32 to 255 except digits, letters A-Z and a-z, "/" and "_").
std::string fileNameFromChoice(std::string_view chosen, std::string_view folder);

// True for the names that saving refuses: "/" alone, and the empty name.
bool isRefusedFileName(std::string_view name);
