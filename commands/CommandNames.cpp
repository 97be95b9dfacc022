/*
 * Looks a code up in the command set and labels unlisted ones with their number.
 */
#include "commands/CommandNames.h"

#include "commands/CommandSet.h"

std::string commandName(std::uint8_t code)
{
    if (const CommandInfo* command = commandInfo(code)) {
        return std::string(command->name);
    }
    std::string unknown(1, '?');
    unknown += std::to_string(code);
    return unknown;
}
