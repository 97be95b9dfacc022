#include "commands/CommandNames.h"

std::string commandName(std::uint8_t code)
{
    if (code >= 1 && code <= kCommandNames.size()) {
        return std::string(kCommandNames[code - 1]);
    }
    std::string unknown(1, '?');
    unknown += std::to_string(code);
    return unknown;
}
