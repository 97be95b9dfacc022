// A read that fails must be reported with the system's error, never taken for the end of the
// file: a list read up to an I/O error is not the whole drawing.

#include "commands/Pumoliste_U.h"
#include "tests/support/FileTestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace {

// True when reading path fails at once with EIO, as it does on this kind of file.
bool readFailsWithEio(const char* path)
{
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK);
    if (fd < 0)
        return false;
    char buffer[24];
    const bool eio = ::read(fd, buffer, sizeof buffer) < 0 && errno == EIO;
    ::close(fd);
    return eio;
}

void expectReadError(const char* path)
{
    tpumoliste liste;
    liste.anfuegen({ 1, 10, clRed, true });
    liste.dateiname = path;
    EXPECT_FALSE(liste.vorhanden());
    expectFileError([&] { liste.oeffnen(); }, EIO, "E/A-Fehler " + std::to_string(EIO));
    // What the list held before stays; nothing was read.
    EXPECT_EQ(liste.count(), 1u);
    EXPECT_TRUE(liste.startpos());
}

// The process's own memory as a file: a length of 0, and reading address 0 fails with EIO.
TEST(CommandFileReadErrors, AFileOfUnknownLengthThatFailsToReadIsAnError)
{
    constexpr const char* path = "/proc/self/mem";
    if (!readFailsWithEio(path))
        GTEST_SKIP() << path << " gives no read error here";
    expectReadError(path);
}

// A sysfs attribute that claims 4096 bytes and fails every read with EIO: without the error it
// would look like a file cut short.
TEST(CommandFileReadErrors, AFileOfKnownLengthThatFailsToReadIsAnError)
{
    constexpr const char* path = "/sys/devices/system/cpu/power/autosuspend_delay_ms";
    if (!readFailsWithEio(path))
        GTEST_SKIP() << path << " gives no read error here";
    expectReadError(path);
}

} // namespace
