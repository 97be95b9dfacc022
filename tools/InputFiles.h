#pragma once

#include <string>

// The file to read for a command-line argument: "-" is standard input.
std::string inputPathFor(const std::string& argument);

// The name under which the command file of an argument is opened: "-" reads standard input
// from where it stands.
std::string openNameFor(const std::string& argument);

// True when the file exists but this process may not read it.
bool readingForbidden(const std::string& path);
