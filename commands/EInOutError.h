#pragma once

#include <stdexcept>
#include <string>

// An I/O error of a command file operation, with the code and the German message the user sees.
class EInOutError : public std::runtime_error
{
public:
    EInOutError(int code, const std::string& message)
        : std::runtime_error(message)
        , ErrorCode(code)
    {
    }

    int ErrorCode;
};
