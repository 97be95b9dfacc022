/*
 * Turns error codes and system error numbers into EInOutError objects with a German message, and
 * takes paths apart. pathError handles failures tied to a path: it settles the missing-folder case
 * itself and leaves the rest to errnoError, which looks the number up in kErrnoCodes and passes a
 * match on to errorWithCode.
 */
#include "commands/FileErrors.h"

#include <array>
#include <cerrno>

#include <sys/stat.h>

namespace {

struct CodeMessage
{
    int code;
    const char* message;
};

constexpr std::array<CodeMessage, 8> kMessages = { {
    { kFileNotFound, "Datei nicht gefunden" },
    { kInvalidFileName, "Ungültiger Dateiname" },
    { kTooManyFiles, "Zu viele geöffnete Dateien" },
    { kAccessDenied, "Dateizugriff verweigert" },
    { kReadBeyondEnd, "Versuch hinter dem Dateiende zu lesen" },
    { kDiskFull, "Zu wenig Speicherplatz" },
    { kFileSizeLimit, "Die Datei wäre größer, als die Grenze für Dateigrößen erlaubt" },
    { kOutOfMemory, "Zu wenig Arbeitsspeicher" },
} };

} // namespace

EInOutError errorWithCode(int code)
{
    for (const CodeMessage& m : kMessages) {
        if (m.code == code)
            return EInOutError(code, m.message);
    }
    return EInOutError(code, "E/A-Fehler " + std::to_string(code));
}

EInOutError errnoError(int err)
{
    for (const ErrnoCode& e : kErrnoCodes) {
        if (e.err == err)
            return errorWithCode(e.code);
    }
    // Not through the message table: EIO is 5 as well, but no refused access.
    return EInOutError(err, "E/A-Fehler " + std::to_string(err));
}

std::string codedMessage(const EInOutError& e)
{
    // For EIO the message already is "E/A-Fehler 5" and is returned once; a full disk gives
    // "E/A-Fehler 101: Zu wenig Speicherplatz".
    const std::string code = "E/A-Fehler " + std::to_string(e.ErrorCode);
    const std::string message = e.what();
    return message == code ? message : code + ": " + message;
}

std::string parentFolder(const std::string& path)
{
    // Looks at the text alone: "x" gives ".", "/x" gives "/" and "a/b" gives "a".
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

std::string baseName(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool isFolder(const std::string& path)
{
    struct stat st = {};
    // stat follows symbolic links, so a link to a folder counts as one; a failed stat counts as no
    // folder.
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

EInOutError pathError(const std::string& path, int err)
{
    // With the folder present, ENOENT goes on to become code 2; with it missing, or an empty path,
    // the code is 3.
    if (err == ENOENT && (path.empty() || !isFolder(parentFolder(path))))
        return errorWithCode(kInvalidFileName);
    return errnoError(err);
}
