#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdio>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/xattr.h>
#include <unistd.h>

// WebAssembly's C library declares the calls of space reservation and extended attributes but
// has none; there they answer as a file system without them does.
#if defined(__EMSCRIPTEN__)
#define ZOZ_LACKS_FILE_ATTRIBUTE_CALLS 1
#endif

// The system calls by which files are saved, in one place, so that tests can make any one of
// them fail (or end the process) and see that no save is ever left half done or reported
// wrongly. Every call goes to the system unless injectedFailure names an error for it.
class SystemCalls
{
public:
    SystemCalls() = default;
    SystemCalls(const SystemCalls&) = delete;
    SystemCalls& operator=(const SystemCalls&) = delete;
    virtual ~SystemCalls() = default;

    // An unnamed file (O_TMPFILE) counts as a call of its own, for tests of file systems
    // that have none.
    int open(const char* path, int flags, mode_t mode = 0)
    {
        return fails((flags & O_TMPFILE) == O_TMPFILE ? "open_tmpfile" : "open")
            ? -1
            : ::open(path, flags, mode);
    }
    int close(int fd)
    {
        if (fails("close")) {
            // The descriptor is gone whatever close reports.
            const int err = errno;
            static_cast<void>(::close(fd));
            errno = err;
            return -1;
        }
        return ::close(fd);
    }
    ssize_t write(int fd, const void* data, std::size_t size)
    {
        return fails("write") ? -1 : ::write(fd, data, size);
    }
    ssize_t pwrite(int fd, const void* data, std::size_t size, off_t at)
    {
        return fails("pwrite") ? -1 : ::pwrite(fd, data, size, at);
    }
    ssize_t pread(int fd, void* data, std::size_t size, off_t at)
    {
        return fails("pread") ? -1 : ::pread(fd, data, size, at);
    }
    off_t lseek(int fd, off_t at, int whence)
    {
        return fails("lseek") ? -1 : ::lseek(fd, at, whence);
    }
    int flock(int fd, int operation) { return fails("flock") ? -1 : ::flock(fd, operation); }
    int fsync(int fd) { return fails("fsync") ? -1 : ::fsync(fd); }
    int ftruncate(int fd, off_t size) { return fails("ftruncate") ? -1 : ::ftruncate(fd, size); }
    int fallocate(int fd, int mode, off_t at, off_t size)
    {
#if defined(ZOZ_LACKS_FILE_ATTRIBUTE_CALLS)
        static_cast<void>(fd), static_cast<void>(mode), static_cast<void>(at),
            static_cast<void>(size);
        return fails("fallocate") ? -1 : unsupported();
#else
        return fails("fallocate") ? -1 : ::fallocate(fd, mode, at, size);
#endif
    }
    int fstat(int fd, struct stat* st)
    {
        return fails("fstat") ? -1 : ::fstat(fd, st);
    }
    int fchown(int fd, uid_t uid, gid_t gid)
    {
        return fails("fchown") ? -1 : ::fchown(fd, uid, gid);
    }
    int fchmod(int fd, mode_t mode)
    {
        return fails("fchmod") ? -1 : ::fchmod(fd, mode);
    }
    int rename(const char* from, const char* to)
    {
        return fails("rename") ? -1 : ::rename(from, to);
    }
    int linkat(int fromDir, const char* from, int toDir, const char* to, int flags)
    {
        return fails("linkat") ? -1 : ::linkat(fromDir, from, toDir, to, flags);
    }
    int unlink(const char* path)
    {
        return fails("unlink") ? -1 : ::unlink(path);
    }
    int mkdir(const char* path, mode_t mode)
    {
        return fails("mkdir") ? -1 : ::mkdir(path, mode);
    }
    ssize_t flistxattr(int fd, char* names, std::size_t size)
    {
#if defined(ZOZ_LACKS_FILE_ATTRIBUTE_CALLS)
        static_cast<void>(fd), static_cast<void>(names), static_cast<void>(size);
        return fails("flistxattr") ? -1 : unsupported();
#else
        return fails("flistxattr") ? -1 : ::flistxattr(fd, names, size);
#endif
    }
    ssize_t fgetxattr(int fd, const char* name, void* value, std::size_t size)
    {
#if defined(ZOZ_LACKS_FILE_ATTRIBUTE_CALLS)
        static_cast<void>(fd), static_cast<void>(name), static_cast<void>(value),
            static_cast<void>(size);
        return fails("fgetxattr") ? -1 : unsupported();
#else
        return fails("fgetxattr") ? -1 : ::fgetxattr(fd, name, value, size);
#endif
    }
    int fsetxattr(int fd, const char* name, const void* value, std::size_t size, int flags)
    {
#if defined(ZOZ_LACKS_FILE_ATTRIBUTE_CALLS)
        static_cast<void>(fd), static_cast<void>(name), static_cast<void>(value),
            static_cast<void>(size), static_cast<void>(flags);
        return fails("fsetxattr") ? -1 : unsupported();
#else
        return fails("fsetxattr") ? -1 : ::fsetxattr(fd, name, value, size, flags);
#endif
    }

protected:
    // The error number with which the named call is to fail instead of running, or 0.
    virtual int injectedFailure(const char* /*call*/)
    {
        return 0;
    }

private:
#if defined(ZOZ_LACKS_FILE_ATTRIBUTE_CALLS)
    static int unsupported()
    {
        errno = EOPNOTSUPP;
        return -1;
    }
#endif

    bool fails(const char* call)
    {
        const int err = injectedFailure(call);
        if (err == 0)
            return false;
        errno = err;
        return true;
    }
};

// The calls that saving uses now: the system's own unless a test has put others in place.
SystemCalls& systemCalls();

// Puts calls in place for as long as it lives.
class SystemCallsScope
{
public:
    explicit SystemCallsScope(SystemCalls& calls);
    SystemCallsScope(const SystemCallsScope&) = delete;
    SystemCallsScope& operator=(const SystemCallsScope&) = delete;
    ~SystemCallsScope();

private:
    SystemCalls* previous_;
};
