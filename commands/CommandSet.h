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
    // What the command does with the record's wert, as data, so that a replay runs any command
    // without a call or a hard-to-predict branch of its own: a move goes wert along richtung (and
    // draws when the pen is down); a turn turns the axis `turned` towards `towards` by wert
    // degrees, as tpumo's named command does. A negated command does the same with -wert.
    bool moves;
    tvektor tpumo::*turned;
    tvektor tpumo::*towards;
    bool negated;
    double limit; // command entry accepts -limit ... limit
    double startValue; // the value its edit shows at start
    std::string_view logoWord; // the 3D Logo command that does the same to a Logo turtle
};

// The eight commands, indexed by code - 1. Every command is relative to the turtle itself and
// both turtles live in right-handed space, so each has a direct Logo counterpart.
inline constexpr std::array<CommandInfo, 8> kCommands = { {
    { 1, "vw", true, nullptr, nullptr, false, 1000, 100, "FD" }, // forward
    { 2, "rw", true, nullptr, nullptr, true, 1000, 100, "BK" }, // backward
    { 3, "re", false, &tpumo::richtung, &tpumo::links, true, 360, 90, "RT" }, // turn right
    { 4, "li", false, &tpumo::richtung, &tpumo::links, false, 360, 90, "LT" }, // turn left
    { 5, "kvo", false, &tpumo::oben, &tpumo::richtung, false, 360, 90, "DOWNPITCH" }, // nose down
    { 6, "khi", false, &tpumo::oben, &tpumo::richtung, true, 360, 90, "UPPITCH" }, // nose up
    { 7, "nre", false, &tpumo::links, &tpumo::oben, false, 360, 90, "RIGHTROLL" }, // roll right
    { 8, "nli", false, &tpumo::links, &tpumo::oben, true, 360, 90, "LEFTROLL" }, // roll left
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
