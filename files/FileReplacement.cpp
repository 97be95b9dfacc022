// Saving without ever losing the old file: a complete, synced new file replaces it in one step,
// or, where that is impossible, the old file is rewritten in place with its old content kept in
// a synced backup to put back.

#include "files/FileReplacement.h"

#include "files/FileDescriptor.h"
#include "commands/FileErrors.h"
#include "files/PairReplacementError.h"
#include "files/SaveBackup.h"
#include "files/SaveTemporaries.h"
#include "files/SystemCalls.h"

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

// Splits a path into its components, without empty ones and ".".
std::vector<std::string> componentsOf(const std::string& path)
{
    std::vector<std::string> parts;
    for (std::size_t at = 0; at <= path.size();) {
        const std::size_t slash = std::min(path.find('/', at), path.size());
        std::string part = path.substr(at, slash - at);
        if (!part.empty() && part != ".")
            parts.push_back(std::move(part));
        at = slash + 1;
    }
    return parts;
}

// The folder above resolved, a path without links: its last component goes.
std::string upFrom(const std::string& resolved)
{
    if (resolved == "." || resolved.ends_with("/..") || resolved == "..")
        return resolved == "." ? ".." : resolved + "/..";
    if (resolved.empty())
        return resolved; // the root's parent is the root
    const std::size_t slash = resolved.find_last_of('/');
    return slash == std::string::npos ? "." : resolved.substr(0, slash);
}

// A path without links, and which folder its last component was found in by the walk.
struct ResolvedPath
{
    std::string path;
    bool folderKnown = false;
    dev_t folderDevice = 0;
    ino_t folderInode = 0;
};

// Follows the symbolic links in every component of path, as the kernel would, to the file they
// finally name, which may not exist yet: a link in a folder of the path turns a save as surely
// as one in its last component. The result holds no link but the kernel's own in /proc.
ResolvedPath resolveLinks(const std::string& path)
{
    if (path.empty())
        return { path };
    const bool absolute = path.starts_with('/');
    std::string resolved = absolute ? "" : ".";
    struct stat folder = {};
    bool folderKnown = ::stat(absolute ? "/" : ".", &folder) == 0;
    std::vector<std::string> rest = componentsOf(path);
    std::reverse(rest.begin(), rest.end()); // the next component last
    int hops = 0;
    // The path walked so far with the components not yet walked, relative as it was given.
    const auto remaining = [&rest, absolute](std::string done) {
        for (auto it = rest.rbegin(); it != rest.rend(); ++it)
            done += "/" + *it;
        if (done.empty())
            return std::string("/");
        return absolute || !done.starts_with("./") ? done : done.substr(2);
    };
    while (!rest.empty()) {
        const std::string part = std::move(rest.back());
        rest.pop_back();
        if (part == "..") {
            resolved = upFrom(resolved);
            folderKnown = ::stat(resolved.empty() ? "/" : resolved.c_str(), &folder) == 0;
            continue;
        }
        const std::string candidate = resolved + "/" + part;
        struct stat st = {};
        if (::lstat(candidate.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            if (!S_ISDIR(st.st_mode)) {
                // What does not exist (yet) or cannot be looked at, the opening reports.
                const bool last = rest.empty();
                return { remaining(candidate), last && folderKnown, folder.st_dev, folder.st_ino };
            }
            resolved = candidate;
            folder = st;
            folderKnown = true;
            continue;
        }
        if (!followedAsTheKernelWould(candidate, st))
            throw errorWithCode(kAccessDenied);
        if (++hops > 40)
            throw errnoError(ELOOP);
        std::vector<char> target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
        const ssize_t n = ::readlink(candidate.c_str(), target.data(), target.size());
        if (n < 0 || static_cast<std::size_t>(n) >= target.size())
            return { remaining(candidate) };
        const std::string next(target.data(), static_cast<std::size_t>(n));
        // /proc/self and a pipe or socket behind /proc/self/fd ("pipe:[N]") have no name to
        // follow; the kernel opens them through the link itself.
        if (candidate.starts_with("/proc/") && !next.starts_with('/'))
            return { remaining(candidate) };
        if (next.starts_with('/')) {
            resolved.clear();
            folderKnown = ::stat("/", &folder) == 0;
        }
        std::vector<std::string> more = componentsOf(next);
        rest.insert(rest.end(), more.rbegin(), more.rend());
    }
    return { remaining(resolved) };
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
    ~NewFile() { discard(); }

    // Returns 0 or the error number when the folder takes no new file.
    int create(const std::string& target, mode_t mode)
    {
        const std::string folder = parentFolder(target);
        file_ = FileDescriptor::open(folder.c_str(), O_TMPFILE | O_WRONLY, mode);
        if (file_.valid() && ::access("/proc/self/fd", X_OK) == 0) {
            // Held through the moment it is named, until it is renamed.
            lockTemporary(fd());
            return 0;
        }
        // EOPNOTSUPP, EISDIR, EINVAL: the file system or kernel has no unnamed files.
        if (!file_.valid() && forbidsNewFile(errno))
            return errno;
        file_ = FileDescriptor();
        int err = EEXIST;
        for (int attempt = 0; attempt < 100 && err == EEXIST; ++attempt) {
            std::string name = temporaryName(target);
            file_ = FileDescriptor::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL, mode);
            if (file_.valid()) {
                lockTemporary(fd());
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

    // Syncs the complete file and gives it its temporary name beside the target; returns 0 or
    // the error number.
    int ready(const std::string& target)
    {
        if (syncFile(fd()) != 0)
            return errno;
        if (name_.empty())
            return link(target);
        return 0;
    }

    // Puts the ready file in the target's place; returns 0 or the error number. The file stays
    // open, for undo to write the old content back into it.
    int putInPlace(const std::string& target)
    {
        if (sys().rename(name_.c_str(), target.c_str()) != 0)
            return errno;
        name_.clear();
        return 0;
    }

    // Gives the file up, and its temporary name if it has one.
    void discard()
    {
        file_ = FileDescriptor();
        if (!name_.empty())
            static_cast<void>(sys().unlink(name_.c_str()));
        name_.clear();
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

// The replacement of one file's content in steps, so that two files can be replaced as one:
// the constructor makes every check and the whole new content (synced under a temporary name, or
// only counted where the file has to be rewritten in place), commit puts it in place, undo puts
// the old content back after a commit, and finish lets go of what undo would need.
class PendingReplacement
{
public:
    // first: the old file is kept under its backup name until finish, for undo.
    // second: its source may depend on what the first's source did, so devices count theirs too.
    enum class Role { alone, first, second };

    PendingReplacement(const std::string& path, AnnouncedSize size, const ContentSource& source,
                       Role role)
        : size_(size)
        , source_(source)
        , role_(role)
    {
        const ResolvedPath resolved = resolveLinks(path);
        target_ = resolved.path;
        at_ = target_;
        if (resolved.folderKnown && !target_.starts_with("/proc/"))
            holdFolder(resolved);
        const bool exists = ::lstat(at_.c_str(), &st_) == 0;
        if (!exists && errno != ENOENT)
            throw pathError(target_, errno);
        if (!exists && (target_.empty() || !isFolder(parentFolder(target_))))
            throw errorWithCode(kInvalidFileName);
        if (!exists || S_ISREG(st_.st_mode)) {
            removeStaleTemporaries(at_);
            removeStaleBackupCopies(target_);
        }
        if (!exists) {
            way_ = Way::newFile;
            prepareNewFile();
            return;
        }
        if (S_ISDIR(st_.st_mode))
            throw errnoError(EISDIR);
        if (S_ISLNK(st_.st_mode)) {
            if (!target_.starts_with("/proc/"))
                throw errnoError(ELOOP); // a link put in after the links were followed
            // A pipe or socket that the process holds, such as standard output.
            if (::stat(at_.c_str(), &st_) != 0)
                throw pathError(target_, errno);
            prepareDevice();
            return;
        }
        if (S_ISREG(st_.st_mode))
            checkForLeftoverBackup(target_);
        // The rename would replace a file that may not be written; refuse it first.
        probe_ = openChecked(at_, O_WRONLY | O_NONBLOCK, st_);
        if (!S_ISREG(st_.st_mode)) {
            prepareDevice();
            return;
        }
        // Renaming would cut the other names of the file off from the new content.
        way_ = Way::replaced;
        if (st_.st_nlink > 1 || !prepareNewFile())
            prepareInPlace();
    }
    PendingReplacement(const PendingReplacement&) = delete;
    PendingReplacement& operator=(const PendingReplacement&) = delete;
    ~PendingReplacement() = default;

    const std::string& target() const { return target_; }

    // Puts the new content in place; throws with the old content in place, or with a message
    // that names the backup holding it.
    void commit()
    {
        switch (way_) {
        case Way::newFile:
            if (const int err = file_.putInPlace(at_); err != 0)
                throw pathError(target_, err);
            break;
        case Way::replaced:
            commitReplacement();
            break;
        case Way::inPlace:
            commitInPlace();
            break;
        case Way::device:
            writeDevice();
            break;
        }
    }

    // Puts the old content back after a commit; empty when it is back, otherwise what is true
    // now, to be added to the message of the failure that called for it.
    std::string undo()
    {
        const std::string name = baseName(target_);
        const std::string newContent = "; " + name + " hat schon den neuen Inhalt";
        switch (way_) {
        case Way::newFile:
            if (sys().unlink(at_.c_str()) != 0)
                return newContent;
            syncFolder(parentFolder(at_));
            return {};
        case Way::replaced:
            if (backup_) {
                if (!backup_->restoreInto(file_.fd()))
                    return "; der frühere Inhalt von " + name + " steht in " + backup_->path();
                backup_->discard();
                backup_.reset();
                return {};
            }
            if (kept_.empty())
                return newContent;
            if (sys().rename(kept_.c_str(), at_.c_str()) != 0)
                return "; der frühere Inhalt von " + name + " steht in " + kept_;
            kept_.clear();
            syncFolder(parentFolder(at_));
            return {};
        case Way::inPlace:
            if (!backup_->restoreInto(inPlace_.get()))
                return "; der frühere Inhalt von " + name + " steht in " + backup_->path();
            backup_->discard();
            backup_.reset();
            return {};
        case Way::device:
            break;
        }
        return newContent;
    }

    // The new content stays: what was kept of the old one goes.
    void finish()
    {
        switch (way_) {
        case Way::newFile:
        case Way::replaced:
            if (!kept_.empty()) {
                // The old file is only under its backup name now.
                if (sys().unlink(kept_.c_str()) != 0)
                    markNoLongerNeeded(probe_.get());
                kept_.clear();
            }
            if (backup_) {
                backup_->discard();
                backup_.reset();
            }
            syncFolder(parentFolder(at_));
            break;
        case Way::inPlace:
            backup_->discard();
            backup_.reset();
            // The new content is synced: what close reports no longer concerns it.
            static_cast<void>(inPlace_.close());
            break;
        case Way::device:
            break;
        }
    }

private:
    enum class Way { newFile, replaced, inPlace, device };

    // Holds the folder that the walk found the file in, and names the file through it from
    // now on, so that no link put into the path meanwhile can send a later step elsewhere; a
    // folder that is no longer the one walked to stops the save.
    void holdFolder(const ResolvedPath& resolved)
    {
        folder_ = FileDescriptor(
            ::open(parentFolder(target_).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        struct stat st = {};
        if (!folder_.valid() || ::fstat(folder_.get(), &st) != 0)
            return; // the steps that follow report what is wrong with the folder
        if (st.st_dev != resolved.folderDevice || st.st_ino != resolved.folderInode)
            throw errnoError(EAGAIN);
        const std::string self = "/proc/self/fd/" + std::to_string(folder_.get());
        if (::access(self.c_str(), X_OK) == 0)
            at_ = self + "/" + baseName(target_);
    }

    // Writes the new content into a new file, synced and named beside the target; false when
    // the old file has to be rewritten in place instead.
    bool prepareNewFile()
    {
        const bool old = way_ == Way::replaced;
        if (const int err = file_.create(at_, old ? 0600 : 0666); err != 0) {
            if (old && forbidsNewFile(err))
                return false;
            throw pathError(target_, err);
        }
        if (old) {
            if (const int err = file_.takeOver(st_, probe_.get()); err != 0) {
                if (refusesReplacing(err))
                    return false;
                throw errnoError(err);
            }
        }
        writeContent(file_.fd(), size_, source_);
        if (beforeReplacingHook)
            beforeReplacingHook();
        if (const int err = file_.ready(at_); err != 0) {
            if (old && refusesReplacing(err))
                return false;
            throw pathError(target_, err);
        }
        return true;
    }

    // Every check that can fail before the old content is touched; content of unknown size is
    // counted first.
    void prepareInPlace()
    {
        way_ = Way::inPlace;
        file_.discard();
        if (!size_)
            size_ = countContent(source_);
        inPlace_ = openChecked(at_, O_RDWR, st_);
        if (sys().fstat(inPlace_.get(), &st_) != 0)
            throw errnoError(errno);
        checkSizeLimit(*size_);
    }

    void prepareDevice()
    {
        way_ = Way::device;
        if (role_ == Role::second && !size_)
            size_ = countContent(source_);
    }

    void commitReplacement()
    {
        if (role_ == Role::first)
            keepOld();
        if (const int err = file_.putInPlace(at_); err != 0) {
            if (!kept_.empty() && sys().unlink(kept_.c_str()) == 0)
                kept_.clear();
            if (backup_) {
                backup_->discard();
                backup_.reset();
            }
            if (!refusesReplacing(err))
                throw pathError(target_, err);
            prepareInPlace();
            commitInPlace();
        }
    }

    // Gives the old file the name of its backup beside it, so that undo can rename it back;
    // where the folder refuses the link (a file of another user, a name taken) or is shared, a
    // synced copy of its content is kept instead, for undo to copy into the new file.
    void keepOld()
    {
        const std::string self = "/proc/self/fd/" + std::to_string(probe_.get());
        const std::string name = backupBeside(target_);
        if (!isSharedStickyFolder(parentFolder(target_))
            && sys().linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW)
                == 0) {
            kept_ = name;
            syncFolder(parentFolder(name));
            return;
        }
        const FileDescriptor reading = openChecked(at_, O_RDONLY | O_NONBLOCK, st_);
        backup_.emplace(target_, reading.get(), static_cast<std::uint64_t>(st_.st_size));
    }

    // Rewrites a regular file that cannot be replaced. The old content is on disk in a synced
    // backup before its first byte is touched; a failure puts it back from there.
    void commitInPlace()
    {
        const int fd = inPlace_.get();
        const auto oldSize = static_cast<std::uint64_t>(st_.st_size);
        backup_.emplace(target_, fd, oldSize);
        try {
            // A rewritten program must not keep running as its owner or group.
            if ((st_.st_mode & (S_ISUID | S_ISGID))
                && sys().fchmod(fd, st_.st_mode & 07777 & ~mode_t { S_ISUID | S_ISGID }) != 0)
                throw errnoError(errno);
            reserveSpace(fd, oldSize, *size_);
            if (sys().lseek(fd, 0, SEEK_SET) != 0)
                throw errnoError(errno);
            writeContent(fd, size_, source_);
            if (sys().ftruncate(fd, static_cast<off_t>(*size_)) != 0)
                throw errnoError(errno);
            if (sys().fsync(fd) != 0)
                throw errnoError(errno);
        } catch (const EInOutError& e) {
            putBackOrName(e.ErrorCode, e.what());
            throw;
        } catch (...) {
            putBackOrName(EIO, errnoError(EIO).what());
            throw;
        }
    }

    void putBackOrName(int code, const std::string& reason)
    {
        if (!backup_->restoreInto(inPlace_.get()))
            throw backupKeptError(code, reason, *backup_);
        backup_->discard();
        backup_.reset();
    }

    // Devices and pipes are written to, never replaced by a plain file.
    void writeDevice()
    {
        FileDescriptor file = openChecked(at_, O_WRONLY | O_TRUNC, st_);
        writeContent(file.get(), size_, source_);
        if (const int err = syncFile(file.get()); err != 0)
            throw errnoError(err);
        if (const int err = file.close(); err != 0)
            throw errnoError(err);
    }

    std::string target_; // as the messages name it
    FileDescriptor folder_; // the folder the file was found in, while steps name it through it
    std::string at_; // the name by which the steps reach the file
    struct stat st_ = {};
    AnnouncedSize size_;
    const ContentSource& source_;
    Role role_;
    Way way_ = Way::newFile;
    FileDescriptor probe_; // the old file, open for writing, to read its extended attributes
    NewFile file_;
    FileDescriptor inPlace_;
    std::optional<SaveBackup> backup_;
    std::string kept_; // the old file's backup name while undo may need it
};

void replaceContent(const std::string& path, AnnouncedSize size, const ContentSource& source)
{
    PendingReplacement pending(path, size, source, PendingReplacement::Role::alone);
    pending.commit();
    pending.finish();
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

void replaceFilePair(const std::string& first, const ContentSource& firstSource,
                     const std::string& second, const ContentSource& secondSource)
{
    const auto failed
        = [](const std::string& path, const EInOutError& e, const std::string& truth = {}) {
              return PairReplacementError(path, e.ErrorCode, e.what() + truth);
          };
    std::optional<PendingReplacement> one;
    std::optional<PendingReplacement> two;
    try {
        one.emplace(first, std::nullopt, firstSource, PendingReplacement::Role::first);
    } catch (const EInOutError& e) {
        throw failed(first, e);
    }
    try {
        two.emplace(second, std::nullopt, secondSource, PendingReplacement::Role::second);
        if (two->target() == one->target())
            throw errnoError(EINVAL);
    } catch (const EInOutError& e) {
        throw failed(second, e);
    }
    try {
        one->commit();
    } catch (const EInOutError& e) {
        throw failed(first, e);
    }
    try {
        two->commit();
    } catch (const EInOutError& e) {
        throw failed(second, e, one->undo());
    }
    one->finish();
    two->finish();
}
