#pragma once

#include <cstdint>
#include <string>

// The name of a command code as the command set gives it; a code outside 1 to 8 (only a command
// file can hold one) shows as "?" followed by its number, for example "?200".
std::string commandName(std::uint8_t code);
