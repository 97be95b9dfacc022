// Saving without ever losing the old file: a complete, synced new file replaces it in one step,
// or, where that is impossible, the old file is rewritten in place with its old content kept in
// a synced backup to put back.

#include "commands/FileReplacement.h"

#include "commands/FileDescriptor.h"
#include "commands/FileErrors.h"
#include "commands/SaveBackup.h"
#include "commands/SystemCalls.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

SystemCalls& sys()
{
    return systemCalls();
}

void writeFully(int fd, const unsigned char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = sys().write(fd, data, size);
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

// EINVAL: a device or pipe that has nothing to flush.
int syncFile(int fd)
{
    return sys().fsync(fd) != 0 && errno != EINVAL ? errno : 0;
}

// Makes a finished rename survive a crash. The file already stands under its name, so a
// failure here is not reported as a failed save.
void syncFolder(const std::string& folder)
{
    const FileDescriptor dir = FileDescriptor::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (dir.valid())
        static_cast<void>(sys().fsync(dir.get()));
}

// Whether the kernel would follow the link st in folder: in a sticky folder that others may
// write into, only a link of the user's own or of the folder's owner is followed, so that no
// one can plant a link there that turns a save against another file.
bool followedAsTheKernelWould(const std::string& link, const struct stat& st)
{
    struct stat folder = {};
    if (::stat(parentFolder(link).c_str(), &folder) != 0)
        return true; // the opening that follows reports what is wrong with the folder
    const bool shared = (folder.st_mode & S_ISVTX) && (folder.st_mode & S_IWOTH);
    return !shared || st.st_uid == ::geteuid() || st.st_uid == folder.st_uid;
}

// Follows symbolic links from path to the file they finally name, which may not exist yet.
std::string resolveLinks(std::string path)
{
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st = {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return path;
        if (!followedAsTheKernelWould(path, st))
            throw errorWithCode(kAccessDenied);
        std::vector<char> target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
        const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
        if (n < 0 || static_cast<std::size_t>(n) >= target.size())
            return path;
        std::string next(target.data(), static_cast<std::size_t>(n));
        // A pipe or socket behind /proc/self/fd ("pipe:[N]") has no name to follow; the kernel
        // opens it through the link itself.
        if (path.starts_with("/proc/") && !next.starts_with('/'))
            return path;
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

// Errors of replacing that writing in place does not share: a bind-mounted file that cannot be
// renamed over, a file system without owners or permission bits.
bool refusesReplacing(int err)
{
    return forbidsNewFile(err) || err == EBUSY || err == ENOSYS || err == EOPNOTSUPP;
}

// Opens the file that was checked as st, by a name whose links are already resolved (but for
// the kernel's own links in /proc), and makes sure that it is still that file.
FileDescriptor openChecked(const std::string& target, int flags, const struct stat& st)
{
    const bool kernelLink = target.starts_with("/proc/");
    FileDescriptor file
        = FileDescriptor::open(target.c_str(), flags | (kernelLink ? 0 : O_NOFOLLOW));
    if (!file.valid())
        throw pathError(target, errno);
    struct stat now = {};
    if (sys().fstat(file.get(), &now) != 0)
        throw errnoError(errno);
    if (now.st_dev != st.st_dev || now.st_ino != st.st_ino)
        throw errnoError(EAGAIN); // the name was given to another file meanwhile
    return file;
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

// Copies every extended attribute (ACLs among them) of from to to; false when one cannot be
// read or given.
bool copyAttributes(int from, int to)
{
    const ssize_t listed = sys().flistxattr(from, nullptr, 0);
    if (listed < 0)
        return errno == ENOTSUP;
    std::vector<char> names(static_cast<std::size_t>(listed) + 1);
    const ssize_t got = sys().flistxattr(from, names.data(), names.size());
    if (got < 0)
        return false;
    std::vector<char> value;
    for (std::size_t at = 0; at < static_cast<std::size_t>(got);) {
        const char* name = names.data() + at;
        at += std::strlen(name) + 1;
        const ssize_t size = sys().fgetxattr(from, name, nullptr, 0);
        if (size < 0)
            return false;
        value.resize(static_cast<std::size_t>(size) + 1);
        const ssize_t n = sys().fgetxattr(from, name, value.data(), value.size());
        if (n < 0)
            return false;
        // One the new file has already (a security label the system gives every file) is
        // left as it is.
        std::vector<char> own(value.size());
        if (::fgetxattr(to, name, own.data(), own.size()) == n
            && std::equal(value.begin(), value.begin() + n, own.begin()))
            continue;
        if (sys().fsetxattr(to, name, value.data(), static_cast<std::size_t>(n), 0) != 0)
            return false;
    }
    return true;
}

// The new content, first in a file without a name where the system offers one, so that a
// crash leaves nothing behind; it gets a temporary name beside the target only when complete
// and synced, for the moment of the rename. Whatever has a name and was not renamed is removed.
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
            static_cast<void>(sys().unlink(name_.c_str()));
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

    // Gives the file the old one's owner, group, permission bits (without set-user-ID and
    // set-group-ID) and extended attributes; 0, or the error number of one that cannot be given.
    int takeOver(const struct stat& old, int oldFile)
    {
        struct stat own = {};
        if (sys().fstat(fd(), &own) != 0)
            return errno;
        if ((own.st_uid != old.st_uid || own.st_gid != old.st_gid)
            && sys().fchown(fd(), old.st_uid, old.st_gid) != 0)
            return errno;
        if (sys().fchmod(fd(), old.st_mode & 07777 & ~mode_t { S_ISUID | S_ISGID }) != 0)
            return errno;
        return copyAttributes(oldFile, fd()) ? 0 : EOPNOTSUPP;
    }

    // Puts the synced file in the target's place; returns 0 or the error number.
    int replace(const std::string& target)
    {
        if (syncFile(fd()) != 0)
            return errno;
        if (name_.empty()) {
            if (const int err = link(target); err != 0)
                return err;
        }
        // The content is synced: what close reports no longer concerns it.
        static_cast<void>(file_.close());
        if (sys().rename(name_.c_str(), target.c_str()) != 0)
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
            if (sys().linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW)
                == 0) {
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

// What is known of the old file that a save replaces.
struct OldFile
{
    struct stat st = {};
    int fd = -1; // open for writing, to read its extended attributes
};

// Saves through a new file; false when the old file has to be rewritten in place instead.
bool saveAsNewFile(const std::string& target, const OldFile* old, AnnouncedSize size,
                   const ContentSource& source)
{
    NewFile file;
    if (const int err = file.create(target, old ? 0600 : 0666); err != 0) {
        if (old && forbidsNewFile(err))
            return false;
        throw pathError(target, err);
    }
    if (old) {
        if (const int err = file.takeOver(old->st, old->fd); err != 0) {
            if (refusesReplacing(err))
                return false;
            throw errnoError(err);
        }
    }
    writeContent(file.fd(), size, source);
    if (beforeReplacingHook)
        beforeReplacingHook();
    if (const int err = file.replace(target); err != 0) {
        if (old && refusesReplacing(err))
            return false;
        throw pathError(target, err);
    }
    syncFolder(parentFolder(target));
    return true;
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
        err = sys().fallocate(fd, FALLOC_FL_KEEP_SIZE, static_cast<off_t>(oldSize),
                              static_cast<off_t>(size - oldSize))
                == 0
            ? 0
            : errno;
    } while (err == EINTR);
    if (err == 0 || err == EOPNOTSUPP || err == ENOSYS)
        return;
    throw errnoError(err);
}

// The error of a failed rewrite whose old content could not be put back: it stays in the
// backup, which the message names.
EInOutError backupKeptError(int code, const std::string& reason, const SaveBackup& backup)
{
    return EInOutError(code, reason + "; der frühere Inhalt steht in " + backup.path());
}

// Rewrites a regular file that cannot be replaced. Every check that can fail comes before the
// first byte of the old content is touched, and the old content is on disk in a synced backup
// by then; a failure puts it back from there. Content of unknown size is counted first.
void rewriteInPlace(const std::string& target, const struct stat& checked, AnnouncedSize announced,
                    const ContentSource& source)
{
    const std::uint64_t size = announced ? *announced : countContent(source);
    FileDescriptor file = openChecked(target, O_RDWR, checked);
    struct stat st = {};
    if (sys().fstat(file.get(), &st) != 0)
        throw errnoError(errno);
    const auto oldSize = static_cast<std::uint64_t>(st.st_size);
    checkSizeLimit(size);
    SaveBackup backup(target, file.get(), oldSize);
    try {
        // A rewritten program must not keep running as its owner or group.
        if ((st.st_mode & (S_ISUID | S_ISGID))
            && sys().fchmod(file.get(), st.st_mode & 07777 & ~mode_t { S_ISUID | S_ISGID }) != 0)
            throw errnoError(errno);
        reserveSpace(file.get(), oldSize, size);
        if (sys().lseek(file.get(), 0, SEEK_SET) != 0)
            throw errnoError(errno);
        writeContent(file.get(), size, source);
        if (sys().ftruncate(file.get(), static_cast<off_t>(size)) != 0)
            throw errnoError(errno);
        if (sys().fsync(file.get()) != 0)
            throw errnoError(errno);
    } catch (const EInOutError& e) {
        if (!backup.restoreInto(file.get()))
            throw backupKeptError(e.ErrorCode, e.what(), backup);
        backup.discard();
        throw;
    } catch (...) {
        if (!backup.restoreInto(file.get()))
            throw backupKeptError(EIO, errnoError(EIO).what(), backup);
        backup.discard();
        throw;
    }
    backup.discard();
    // The new content is synced: what close reports no longer concerns it.
    static_cast<void>(file.close());
}

// Devices and pipes are written to, never replaced by a plain file.
void writeDevice(const std::string& target, const struct stat& checked, AnnouncedSize size,
                 const ContentSource& source)
{
    FileDescriptor file = openChecked(target, O_WRONLY | O_TRUNC, checked);
    writeContent(file.get(), size, source);
    if (const int err = syncFile(file.get()); err != 0)
        throw errnoError(err);
    if (const int err = file.close(); err != 0)
        throw errnoError(err);
}

void replaceContent(const std::string& path, AnnouncedSize size, const ContentSource& source)
{
    const std::string target = resolveLinks(path);
    struct stat st = {};
    const bool exists = ::lstat(target.c_str(), &st) == 0;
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
    if (S_ISLNK(st.st_mode)) {
        if (!target.starts_with("/proc/"))
            throw errnoError(ELOOP); // a link put in after the links were followed
        // A pipe or socket that the process holds, such as standard output.
        if (::stat(target.c_str(), &st) != 0)
            throw pathError(target, errno);
        writeDevice(target, st, size, source);
        return;
    }
    if (S_ISREG(st.st_mode))
        checkForLeftoverBackup(target);
    // The rename would replace a file that may not be written; refuse it first.
    const FileDescriptor probe = openChecked(target, O_WRONLY | O_NONBLOCK, st);
    if (!S_ISREG(st.st_mode)) {
        writeDevice(target, st, size, source);
        return;
    }
    // Renaming would cut the other names of the file off from the new content.
    const OldFile old { st, probe.get() };
    if (st.st_nlink > 1 || !saveAsNewFile(target, &old, size, source))
        rewriteInPlace(target, st, size, source);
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
