// Saving without ever losing the old file: a complete new file replaces it in one step, or,
// where that is impossible, the old file is rewritten with its old bytes kept to put back.

#include "commands/FileReplacement.h"

#include "commands/FileDescriptor.h"
#include "commands/FileErrors.h"

#include <chrono>
#include <cstdio>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void writeFully(int fd, const unsigned char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw errnoError(errno);
        }
        if (n == 0)
            throw errorWithCode(kDiskFull);
        data += n;
        size -= static_cast<std::size_t>(n);
    }
}

// The size of the new content where it is known before the content is made.
using AnnouncedSize = std::optional<std::uint64_t>;

// Writes the source's content and checks that it is exactly the size announced, if any.
void writeContent(int fd, AnnouncedSize size, const ContentSource& source)
{
    std::uint64_t written = 0;
    source([fd, &written](const unsigned char* data, std::size_t n) {
        writeFully(fd, data, n);
        written += n;
    });
    if (size && written != *size)
        throw errnoError(EIO);
}

// Runs the source without writing anything, for the size of its content.
std::uint64_t countContent(const ContentSource& source)
{
    std::uint64_t count = 0;
    source([&count](const unsigned char*, std::size_t n) { count += n; });
    return count;
}

int syncAndClose(FileDescriptor& file)
{
    // EINVAL: a device or pipe that has nothing to flush.
    if (::fsync(file.get()) != 0 && errno != EINVAL)
        return errno;
    return file.close();
}

// Makes a finished rename survive a crash. The file already stands under its name, so a
// failure here is not reported as a failed save.
void syncFolder(const std::string& folder)
{
    const FileDescriptor dir = FileDescriptor::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (dir.valid())
        static_cast<void>(::fsync(dir.get()));
}

// Follows symbolic links from path to the file they finally name, which may not exist yet.
std::string resolveLinks(std::string path)
{
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st = {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return path;
        std::vector<char> target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
        const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
        if (n < 0 || static_cast<std::size_t>(n) >= target.size())
            return path;
        std::string next(target.data(), static_cast<std::size_t>(n));
        if (next.empty() || next.front() != '/') {
            const std::size_t slash = path.find_last_of('/');
            if (slash != std::string::npos)
                next = path.substr(0, slash + 1) + next;
        }
        path = std::move(next);
    }
    throw errnoError(ELOOP);
}

bool forbidsNewFile(int err)
{
    return err == EACCES || err == EPERM;
}

// A name beside the target for the new file while it is put in place; short enough to fit
// whatever the length of the target's name.
std::string temporaryName(const std::string& target)
{
    static unsigned counter = 0;
    const auto tick = static_cast<unsigned long long>(
        std::chrono::steady_clock::now().time_since_epoch().count());
    const unsigned long long mix
        = tick ^ (static_cast<unsigned long long>(::getpid()) << 20) ^ (++counter * 7919ull);
    char suffix[17];
    std::snprintf(suffix, sizeof suffix, "%08llx", mix & 0xFFFFFFFFull);
    std::string name = parentFolder(target) + "/.";
    name.append(baseName(target), 0, 200);
    return name + "." + suffix;
}

// The new content, first in a file without a name where the system offers one (so that a
// crash leaves nothing behind), then under a temporary name for the moment of the rename.
// Whatever has a name and was not renamed is removed.
class NewFile
{
public:
    NewFile() = default;
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;
    ~NewFile()
    {
        file_ = FileDescriptor();
        if (!name_.empty())
            static_cast<void>(::unlink(name_.c_str()));
    }

    // Returns 0 or the error number when the folder takes no new file.
    int create(const std::string& target, mode_t mode)
    {
        const std::string folder = parentFolder(target);
        file_ = FileDescriptor::open(folder.c_str(), O_TMPFILE | O_WRONLY, mode);
        if (file_.valid() && ::access("/proc/self/fd", X_OK) == 0)
            return 0;
        // EOPNOTSUPP, EISDIR, EINVAL: the file system or kernel has no unnamed files.
        if (!file_.valid() && forbidsNewFile(errno))
            return errno;
        file_ = FileDescriptor();
        int err = EEXIST;
        for (int attempt = 0; attempt < 100 && err == EEXIST; ++attempt) {
            std::string name = temporaryName(target);
            file_ = FileDescriptor::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL, mode);
            if (file_.valid()) {
                name_ = std::move(name);
                return 0;
            }
            err = errno;
        }
        return err;
    }

    int fd() const { return file_.get(); }

    // Gives the file the old one's owner, group and permission bits; false when owner or group
    // cannot be given.
    bool takeOver(const struct stat& old)
    {
        struct stat own = {};
        if (::fstat(fd(), &own) != 0)
            throw errnoError(errno);
        if ((own.st_uid != old.st_uid || own.st_gid != old.st_gid)
            && ::fchown(fd(), old.st_uid, old.st_gid) != 0)
            return false;
        if (::fchmod(fd(), old.st_mode & 07777 & ~mode_t { S_ISUID | S_ISGID }) != 0)
            throw errnoError(errno);
        return true;
    }

    // Puts the file in the target's place; returns 0 or the error number.
    int replace(const std::string& target)
    {
        if (name_.empty()) {
            if (const int err = link(target); err != 0)
                return err;
        }
        if (const int err = syncAndClose(file_); err != 0)
            return err;
        if (::rename(name_.c_str(), target.c_str()) != 0)
            return errno;
        name_.clear();
        return 0;
    }

private:
    // Gives the unnamed file a temporary name beside the target.
    int link(const std::string& target)
    {
        const std::string self = "/proc/self/fd/" + std::to_string(fd());
        int err = EEXIST;
        for (int attempt = 0; attempt < 100 && err == EEXIST; ++attempt) {
            std::string name = temporaryName(target);
            if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
                name_ = std::move(name);
                return 0;
            }
            err = errno;
        }
        return err;
    }

    FileDescriptor file_;
    std::string name_;
};

// Saves through a new file; false when the old file has to be rewritten in place instead.
bool saveAsNewFile(const std::string& target, const struct stat* old, AnnouncedSize size,
                   const ContentSource& source)
{
    NewFile file;
    if (const int err = file.create(target, old ? 0600 : 0666); err != 0) {
        if (old && forbidsNewFile(err))
            return false;
        throw pathError(target, err);
    }
    if (old && !file.takeOver(*old))
        return false;
    writeContent(file.fd(), size, source);
    if (beforeReplacingHook)
        beforeReplacingHook();
    if (const int err = file.replace(target); err != 0) {
        if (old && forbidsNewFile(err))
            return false;
        throw pathError(target, err);
    }
    syncFolder(parentFolder(target));
    return true;
}

void readOldBytes(int fd, std::vector<unsigned char>& bytes)
{
    std::size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n
            = ::pread(fd, bytes.data() + got, bytes.size() - got, static_cast<off_t>(got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw errnoError(errno);
        if (n == 0)
            throw errorWithCode(kReadBeyondEnd);
        got += static_cast<std::size_t>(n);
    }
}

// Refuses a length beyond the process's file-size limit before anything is written.
void checkSizeLimit(std::uint64_t size)
{
    rlimit limit {};
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY
        && size > limit.rlim_cur)
        throw errnoError(EFBIG);
}

// Reserves the blocks the longer content needs, where the file system can, so that the disk
// cannot fill up half way.
void reserveSpace(int fd, std::uint64_t oldSize, std::uint64_t size)
{
    if (size <= oldSize)
        return;
    int err = 0;
    do {
        err = ::fallocate(fd, FALLOC_FL_KEEP_SIZE, static_cast<off_t>(oldSize),
                          static_cast<off_t>(size - oldSize))
                == 0
            ? 0
            : errno;
    } while (err == EINTR);
    if (err == 0 || err == EOPNOTSUPP || err == ENOSYS)
        return;
    static_cast<void>(::ftruncate(fd, static_cast<off_t>(oldSize)));
    throw errnoError(err);
}

// Puts the old bytes back after a failed rewrite; the first error is the one reported.
void restore(int fd, const std::vector<unsigned char>& old)
{
    std::size_t done = 0;
    while (done < old.size()) {
        const ssize_t n
            = ::pwrite(fd, old.data() + done, old.size() - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    static_cast<void>(::ftruncate(fd, static_cast<off_t>(old.size())));
    static_cast<void>(::fsync(fd));
}

// Rewrites a regular file that cannot be replaced. Every check that can fail comes before the
// first byte of the old content is touched; a write that fails still has the old bytes put back.
// Content of unknown size is counted first, for those checks.
void rewriteInPlace(const std::string& target, AnnouncedSize announced, const ContentSource& source)
{
    const std::uint64_t size = announced ? *announced : countContent(source);
    FileDescriptor file = FileDescriptor::open(target.c_str(), O_RDWR);
    if (!file.valid())
        throw pathError(target, errno);
    struct stat st = {};
    if (::fstat(file.get(), &st) != 0)
        throw errnoError(errno);
    const auto oldSize = static_cast<std::uint64_t>(st.st_size);
    checkSizeLimit(size);
    std::vector<unsigned char> old;
    try {
        old.resize(static_cast<std::size_t>(oldSize));
    } catch (const std::bad_alloc&) {
        throw errorWithCode(kOutOfMemory);
    }
    readOldBytes(file.get(), old);
    reserveSpace(file.get(), oldSize, size);
    try {
        if (::lseek(file.get(), 0, SEEK_SET) != 0)
            throw errnoError(errno);
        writeContent(file.get(), size, source);
        if (::ftruncate(file.get(), static_cast<off_t>(size)) != 0)
            throw errnoError(errno);
        if (::fsync(file.get()) != 0)
            throw errnoError(errno);
    } catch (...) {
        restore(file.get(), old);
        throw;
    }
    if (const int err = file.close(); err != 0)
        throw errnoError(err);
}

// Devices and pipes are written to, never replaced by a plain file.
void writeDevice(const std::string& target, AnnouncedSize size, const ContentSource& source)
{
    FileDescriptor file = FileDescriptor::open(target.c_str(), O_WRONLY | O_TRUNC);
    if (!file.valid())
        throw pathError(target, errno);
    writeContent(file.get(), size, source);
    if (const int err = syncAndClose(file); err != 0)
        throw errnoError(err);
}

void replaceContent(const std::string& path, AnnouncedSize size, const ContentSource& source)
{
    const std::string target = resolveLinks(path);
    struct stat st = {};
    const bool exists = ::stat(target.c_str(), &st) == 0;
    if (!exists && errno != ENOENT)
        throw pathError(target, errno);
    if (!exists && (target.empty() || !isFolder(parentFolder(target))))
        throw errorWithCode(kInvalidFileName);
    if (!exists) {
        saveAsNewFile(target, nullptr, size, source);
        return;
    }
    if (S_ISDIR(st.st_mode))
        throw errnoError(EISDIR);
    {
        // The rename would replace a file that may not be written; refuse it first.
        const FileDescriptor probe = FileDescriptor::open(target.c_str(), O_WRONLY | O_NONBLOCK);
        if (!probe.valid())
            throw pathError(target, errno);
    }
    if (!S_ISREG(st.st_mode)) {
        writeDevice(target, size, source);
        return;
    }
    // Renaming would cut the other names of the file off from the new content.
    if (st.st_nlink > 1 || !saveAsNewFile(target, &st, size, source))
        rewriteInPlace(target, size, source);
}

} // namespace

void replaceFileContent(const std::string& path, std::uint64_t size, const ContentSource& source)
{
    replaceContent(path, size, source);
}

void replaceFileContent(const std::string& path, const ContentSource& source)
{
    replaceContent(path, std::nullopt, source);
}
