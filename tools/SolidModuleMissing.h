#pragma once

#include <stdexcept>
#include <string>

// The module that makes STL and 3MF files is not where pmo-render looks for it: a broken
// installation, not a shortage of memory. what() names the places looked at.
class SolidModuleMissing : public std::runtime_error
{
public:
    explicit SolidModuleMissing(const std::string& places)
        : std::runtime_error("the module for STL and 3MF files is missing (looked for " + places
                             + ")")
    {
    }
};
