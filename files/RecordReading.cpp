#include "files/RecordReading.h"

#include "files/DeviceReadWait.h"
#include "files/SaveBackup.h"
#include "files/StandardInputName.h"
#include "platform/StdGaps.h"

#include <bit>
#include <cerrno>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

// Waits, as long as reading special files may, until fd has data or its end to give.
void waitForData(int fd)
{
    const int limit = std::max(specialFileWait(), -1); // -1: as long as it takes
    pollfd wanted { fd, POLLIN, 0 };
    int ready = 0;
    do {
        ready = ::poll(&wanted, 1, limit);
    } while (ready < 0 && errno == EINTR);
    if (ready < 0)
        throw errnoError(errno);
    if (ready == 0)
        throw EInOutError(ETIMEDOUT,
                          "Zeitüberschreitung: " + std::to_string(limit / 1000)
                              + " Sekunden lang kam nichts zu lesen");
}

tbefehl decodeRecord(const unsigned char* p)
{
    std::uint64_t wert = 0;
    for (int i = 7; i >= 0; --i)
        wert = (wert << 8) | p[kWertOffset + i];
    std::uint32_t farbe = 0;
    for (int i = 3; i >= 0; --i)
        farbe = (farbe << 8) | p[kFarbeOffset + i];
    return tbefehl { p[kBefehlOffset], zoz::bit_cast<double>(wert), farbe, p[kStiftOffset] != 0 };
}

// Standard input, read from where it stands, through a descriptor of its own that shares the
// position. A closed standard input (held by a placeholder that fails every read) fails here or
// on the first read.
OpenedFile openStandardInput()
{
    OpenedFile opened { FileDescriptor(::fcntl(0, F_DUPFD_CLOEXEC, 3)) };
    if (!opened.file.valid() || ::fstat(opened.file.get(), &opened.st) != 0)
        throw errnoError(errno);
    if (S_ISDIR(opened.st.st_mode))
        throw errnoError(EISDIR);
    if (S_ISREG(opened.st.st_mode)) {
        const off_t at = ::lseek(opened.file.get(), 0, SEEK_CUR);
        if (at < 0)
            throw errnoError(errno);
        opened.start = static_cast<std::uint64_t>(at);
    }
    return opened;
}

} // namespace

int readFully(int fd, unsigned char* data, std::size_t size, std::size_t& got)
{
    got = 0;
    while (got < size) {
        const ssize_t n = ::read(fd, data + got, size - got);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    return 0;
}

int readArriving(int fd, unsigned char* data, std::size_t size, std::size_t& got, bool& started)
{
    got = 0;
    while (got < size) {
        const ssize_t n = ::read(fd, data + got, size - got);
        if (n > 0) {
            got += static_cast<std::size_t>(n);
            started = true;
        } else if (n == 0 && started) {
            break;
        } else if (n == 0 || errno == EAGAIN) {
            waitForData(fd);
            started = true;
        } else if (errno != EINTR) {
            return errno;
        }
    }
    return 0;
}

void decodeRecords(const unsigned char* images, std::size_t count, tbefehl* out)
{
    for (std::size_t i = 0; i < count; ++i)
        out[i] = decodeRecord(images + i * kRecordSize);
}

OpenedFile openForReading(const std::string& path, LeftoverCheck leftover)
{
    if (path == kStandardInputName)
        return openStandardInput();
    // Not blocking, so that a FIFO without a writer cannot hang the open.
    OpenedFile opened { FileDescriptor::open(path.c_str(), O_RDONLY | O_NONBLOCK) };
    if (!opened.file.valid())
        throw pathError(path, errno);
    if (::fstat(opened.file.get(), &opened.st) != 0)
        throw errnoError(errno);
    if (S_ISDIR(opened.st.st_mode))
        throw errnoError(EISDIR);
    if (S_ISREG(opened.st.st_mode) && leftover == LeftoverCheck::report)
        checkForLeftoverBackup(path);
    // A pipe or device stays without blocking: readArriving waits for it, within limits.
    return opened;
}
