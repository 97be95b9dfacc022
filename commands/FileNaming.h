#pragma once

#include <string>
#include <string_view>

// The file naming of "Speichern": chosen is the full name from the save dialog, folder the folder
// that takes the place of the current directory (no "/" at its end unless it is the root). The
// result is the part of chosen behind its common beginning with folder, cut at the first
// character of the stop set (codes 32 to 255 except digits, letters A-Z and a-z, "/" and "_").
// A "/" is kept only as the first character and a NUL byte ends the name, so folder + result
// never names a subfolder or a cut path.
std::string fileNameFromChoice(std::string_view chosen, std::string_view folder);

// True for the names that saving into folder refuses: "/" alone, the empty name, and a name that
// does not begin with "/" while folder does not end in one (folder + name would then name a
// different folder's file, as for chosen "/home/u/Bildertest" in folder "/home/u/Bilder").
bool isRefusedFileName(std::string_view name, std::string_view folder);
