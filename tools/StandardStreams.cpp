#include "tools/StandardStreams.h"

#include <array>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Opened the other way round, so that every use fails with EBADF.
constexpr std::array<int, 3> kPlaceholderFlags = { O_WRONLY, O_RDONLY, O_RDONLY };

} // namespace

void holdClosedStandardStreams()
{
    for (int fd = 0; fd < static_cast<int>(kPlaceholderFlags.size()); ++fd) {
        if (::fcntl(fd, F_GETFD) < 0 && errno == EBADF) {
            // open gives the lowest free number, which is this one.
            static_cast<void>(::open("/dev/null", kPlaceholderFlags[fd]));
        }
    }
}

int checkedOutput(std::ostream& out, std::ostream& err, int status)
{
    errno = 0;
    if (out.flush())
        return status;
    const int reason = errno;
    err << "pmo-render: standard output cannot be written"
        << (reason != 0 ? std::string(": ") + std::strerror(reason) : std::string()) << '\n';
    return status == 0 ? 1 : status;
}
