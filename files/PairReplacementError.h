#pragma once

#include "commands/EInOutError.h"

#include <string>

// A failed replacement of two files as one (see replaceFilePair): the error, with the file it
// concerns; its message goes on to say what is true of the other file where that is not its
// old content.
class PairReplacementError : public EInOutError
{
public:
    PairReplacementError(std::string path, int code, const std::string& message)
        : EInOutError(code, message)
        , path_(std::move(path))
    {
    }

    const std::string& path() const { return path_; }

private:
    std::string path_;
};
