#pragma once

#include "commands/EInOutError.h"

#include <array>
#include <cerrno>
#include <string>

// The codes of command file errors that the program raises itself, beside the system's numbers.
inline constexpr int kFileNotFound = 2;
inline constexpr int kInvalidFileName = 3;
inline constexpr int kTooManyFiles = 4;
inline constexpr int kAccessDenied = 5;
inline constexpr int kReadBeyondEnd = 100;
inline constexpr int kDiskFull = 101;
// The process's file-size limit (ulimit -f), which no free space lifts: the system's number.
inline constexpr int kFileSizeLimit = EFBIG;
// The runtime's code for a heap that cannot grow.
inline constexpr int kOutOfMemory = 203;

struct ErrnoCode
{
    int err;
    int code;
};

// How the system's error numbers map onto the codes the user sees; any other number n is
// reported as code n, "E/A-Fehler n". A missing folder shares ENOENT with a missing file, so
// pathError tells them apart.
inline constexpr std::array<ErrnoCode, 11> kErrnoCodes = { {
    { ENOENT, kFileNotFound },
    { ENOTDIR, kInvalidFileName },
    { EMFILE, kTooManyFiles },
    { ENFILE, kTooManyFiles },
    { EACCES, kAccessDenied },
    { EROFS, kAccessDenied },
    { EPERM, kAccessDenied },
    { ENOSPC, kDiskFull },
    { EFBIG, kFileSizeLimit },
    { EDQUOT, kDiskFull },
    { ENOMEM, kOutOfMemory },
} };

// The error with code and its message; a code without a message of its own reads "E/A-Fehler n".
EInOutError errorWithCode(int code);

// The error for a system error number.
EInOutError errnoError(int err);

// The error for a failed operation on path: a missing file is told apart from a missing folder
// on the way to it.
EInOutError pathError(const std::string& path, int err);

// The error as a line reads it: "E/A-Fehler n: message", or the message alone where it already
// is "E/A-Fehler n".
std::string codedMessage(const EInOutError& e);

// Path helpers shared by reading and writing.
std::string parentFolder(const std::string& path);
std::string baseName(const std::string& path);
bool isFolder(const std::string& path);
