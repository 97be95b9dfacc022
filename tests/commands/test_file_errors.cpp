// How the system's error numbers become the codes and messages the user sees.

#include "commands/FileErrors.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

namespace {

struct ErrnoCase
{
    int err;
    int code;
    const char* message;
};

// Written out by hand: the codes and texts the error box shows for each system error.
const ErrnoCase kErrnoCases[] = {
    { ENOENT, 2, "Datei nicht gefunden" },
    { ENOTDIR, 3, "Ungültiger Dateiname" },
    { EMFILE, 4, "Zu viele geöffnete Dateien" },
    { ENFILE, 4, "Zu viele geöffnete Dateien" },
    { EACCES, 5, "Dateizugriff verweigert" },
    { EROFS, 5, "Dateizugriff verweigert" },
    { EPERM, 5, "Dateizugriff verweigert" },
    { ENOSPC, 101, "Zu wenig Speicherplatz" },
    // A file-size limit is no full disk: freeing space would not help.
    { EFBIG, 27, "Die Datei wäre größer, als die Grenze für Dateigrößen erlaubt" },
    { EDQUOT, 101, "Zu wenig Speicherplatz" },
    { ENOMEM, 203, "Zu wenig Arbeitsspeicher" },
    // Any other number stands for itself. EIO is 5 like a refused access, but is none.
    { EIO, EIO, "E/A-Fehler 5" },
    { EISDIR, EISDIR, "E/A-Fehler 21" },
    { EINVAL, EINVAL, "E/A-Fehler 22" },
};

TEST(FileErrors, SystemErrorNumbersMapToTheUsersCodes)
{
    for (const ErrnoCase& c : kErrnoCases) {
        SCOPED_TRACE("errno " + std::to_string(c.err));
        const EInOutError e = errnoError(c.err);
        EXPECT_EQ(e.ErrorCode, c.code);
        EXPECT_EQ(std::string(e.what()), c.message);
    }
}

// Every row of the program's table is one of the rows above, so no mapping goes untested.
TEST(FileErrors, EveryMappedNumberIsCovered)
{
    for (const ErrnoCode& mapped : kErrnoCodes) {
        bool covered = false;
        for (const ErrnoCase& c : kErrnoCases)
            covered = covered || (c.err == mapped.err && c.code == mapped.code);
        EXPECT_TRUE(covered) << "errno " << mapped.err << " -> " << mapped.code;
    }
}

} // namespace
