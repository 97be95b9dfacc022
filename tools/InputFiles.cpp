#include "tools/InputFiles.h"

#include "files/CommandFileReader.h"

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

std::string inputPathFor(const std::string& argument)
{
    return argument == "-" ? "/dev/stdin" : argument;
}

std::string openNameFor(const std::string& argument)
{
    return argument == "-" ? kStandardInputName : argument;
}

bool readingForbidden(const std::string& path)
{
    // Not blocking: a FIFO without a writer must not hang the check.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
        ::close(fd);
        return false;
    }
    return errno == EACCES || errno == EPERM;
}
