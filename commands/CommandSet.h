#pragma once

#include "turtle/Pumo_U.h"

#include <array>
#include <cstdint>
#include <string_view>

// Everything the program knows about one of the eight commands.
struct CommandInfo
{
    std::uint8_t code; // the record's befehl
    std::string_view name; // as the table, the radio buttons and the Logo comments show it
    void (tpumo::*operation)(double); // what the replay runs with the record's wert
    bool moves; // moves the turtle (and draws when the pen is down); the others turn it
    double limit; // command entry accepts -limit ... limit
    double startValue; // the value its edit shows at start
    std::string_view logoWord; // the 3D Logo command that does the same to a Logo turtle
};

// The eight commands, indexed by code - 1. Every command is relative to the turtle itself and
// both turtles live in right-handed space, so each has a direct Logo counterpart.
inline constexpr std::array<CommandInfo, 8> kCommands = { {
    { 1, "vw", &tpumo::vw, true, 1000, 100, "FD" }, // forward
    { 2, "rw", &tpumo::rw, true, 1000, 100, "BK" }, // backward
    { 3, "re", &tpumo::re, false, 360, 90, "RT" }, // turn right about the back axis
    { 4, "li", &tpumo::li, false, 360, 90, "LT" }, // turn left
    { 5, "kvo", &tpumo::kvo, false, 360, 90, "DOWNPITCH" }, // nose down about the left axis
    { 6, "khi", &tpumo::khi, false, 360, 90, "UPPITCH" }, // nose up
    { 7, "nre", &tpumo::nre, false, 360, 90, "RIGHTROLL" }, // roll right about the heading
    { 8, "nli", &tpumo::nli, false, 360, 90, "LEFTROLL" }, // roll left
} };

// commandInfo relies on the order.
static_assert([] {
    for (std::size_t i = 0; i < kCommands.size(); ++i) {
        if (kCommands[i].code != i + 1) {
            return false;
        }
    }
    return true;
}());

// The entry of a command code, or nullptr for a code outside 1 to 8 (only a command file can
// bring one in; it runs nothing).
constexpr const CommandInfo* commandInfo(std::uint8_t code)
{
    return code >= 1 && code <= kCommands.size() ? &kCommands[code - 1] : nullptr;
}

// The code of a command by its name, at compile time, so that code written by hand reads
// {commandCode("vw"), 100, ...}; an unknown name does not compile.
consteval std::uint8_t commandCode(std::string_view name)
{
    for (const CommandInfo& command : kCommands) {
        if (command.name == name) {
            return command.code;
        }
    }
    throw "no such command";
}
