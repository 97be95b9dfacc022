#pragma once

#include "files/SystemCalls.h"

#include <cerrno>
#include <cstddef>
#include <utility>

#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

// Owns one open file descriptor and closes it once.
class FileDescriptor
{
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd)
        : fd_(fd)
    {
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    FileDescriptor(FileDescriptor&& other) noexcept
        : fd_(std::exchange(other.fd_, -1))
    {
    }
    FileDescriptor& operator=(FileDescriptor&& other) noexcept
    {
        if (this != &other) {
            discard();
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }
    ~FileDescriptor() { discard(); }

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }

    // Closes and reports the result: some file systems only report a failed write here.
    int close()
    {
        const int result = systemCalls().close(std::exchange(fd_, -1));
        return result == 0 ? 0 : errno;
    }

    // Opens path, retrying where a signal interrupted the call.
    static FileDescriptor open(const char* path, int flags, mode_t mode = 0)
    {
        int fd;
        do {
            fd = systemCalls().open(path, flags | O_CLOEXEC, mode);
        } while (fd < 0 && errno == EINTR);
        return FileDescriptor(fd);
    }

private:
    // A descriptor given up on an error path; the error already on its way is the one to tell.
    void discard()
    {
        if (fd_ >= 0)
            static_cast<void>(::close(fd_));
        fd_ = -1;
    }

    int fd_ = -1;
};
