#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// Names of the command codes 1 to 8, indexed by code - 1.
inline constexpr std::array<std::string_view, 8> kCommandNames
    = { "vw", "rw", "re", "li", "kvo", "khi", "nre", "nli" };

// The name of a command code; a code outside 1 to 8 (only a command file can hold one) shows as
// "?" followed by its number, for example "?200".
std::string commandName(std::uint8_t code);
