/*
 * Creates, claims, sets aside and clears out mirror files, with flock as the sign that one is in
 * use. Searches start from listMirrors, a snapshot sorted newest first. Files can change or vanish
 * after it is taken, so claimNewest and prune look again with fstat once they hold the lock.
 * Nothing waits for a lock: a busy file is skipped.
 */
#include "files/DrawingFolder.h"

#include "files/ListMirrorInfo.h"
#include "commands/RecordImage.h"
#include "files/SystemCalls.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <string_view>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace {

constexpr std::string_view kPrefix = "zeichnung-";
constexpr std::string_view kSuffix = ".pmo";
// A file being made carries this name until it is locked.
constexpr std::string_view kNewPrefix = ".neu-";
constexpr mode_t kFolderMode = 0700;
constexpr mode_t kFileMode = 0600;

// At least one character must stand between prefix and suffix: "zeichnung-.pmo" is refused. Names
// starting with ".neu-" or "beschaedigt-" fail the prefix, which keeps them out of every listing.
bool isMirrorName(std::string_view name)
{
    return name.size() > kPrefix.size() + kSuffix.size() && name.starts_with(kPrefix)
        && name.ends_with(kSuffix);
}

// State at listing time; size may be out of date by the time the file is locked.
struct Entry
{
    std::string name;
    struct timespec changed = {};
    std::uint64_t size = 0;
    uid_t owner = 0;
};

// Equal times fall back to the name, so that the order does not depend on how the folder is read.
bool newerFirst(const Entry& a, const Entry& b)
{
    if (a.changed.tv_sec != b.changed.tv_sec)
        return a.changed.tv_sec > b.changed.tv_sec;
    if (a.changed.tv_nsec != b.changed.tv_nsec)
        return a.changed.tv_nsec > b.changed.tv_nsec;
    return a.name > b.name;
}

// Opens a regular file of the folder without following a link.
FileDescriptor openEntry(const std::string& folder, const std::string& name, int flags)
{
    // Without O_NONBLOCK, opening a FIFO that took the name could hang before the type check below
    // rejects it.
    FileDescriptor file
        = FileDescriptor::open((folder + '/' + name).c_str(), flags | O_NOFOLLOW | O_NONBLOCK);
    struct stat st = {};
    if (!file.valid() || ::fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return {};
    return file;
}

// The lock belongs to this opening of the file and goes when its descriptor is closed. LOCK_SH can
// be held by several at once, LOCK_EX by one alone.
bool tryLock(const FileDescriptor& file, int kind)
{
    int result;
    do {
        result = systemCalls().flock(file.get(), kind | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    return result == 0;
}

// The mirror files of the folder with their state when listed, newest first.
std::vector<Entry> listMirrors(const std::string& folder)
{
    std::vector<Entry> entries;
    // A folder that is missing or unreadable counts as one without mirrors.
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr)
        return entries;
    while (const dirent* e = ::readdir(dir)) {
        if (!isMirrorName(e->d_name))
            continue;
        struct stat st = {};
        if (::fstatat(::dirfd(dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0
            || !S_ISREG(st.st_mode))
            continue;
        entries.push_back(
            { e->d_name, st.st_mtim, static_cast<std::uint64_t>(st.st_size), st.st_uid });
    }
    ::closedir(dir);
    std::sort(entries.begin(), entries.end(), newerFirst);
    return entries;
}

std::string uniqueStem()
{
    static std::atomic<unsigned> sequence { 0 };
    struct timespec now = {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    // Seconds, nanoseconds, process and counter, such as 1700000000-5-321-0. The counter separates
    // two calls of one process within the same clock reading, the process number two windows.
    return std::to_string(now.tv_sec) + '-' + std::to_string(now.tv_nsec) + '-'
        + std::to_string(::getpid()) + '-' + std::to_string(sequence++);
}

bool makeOneFolder(const std::string& path)
{
    if (systemCalls().mkdir(path.c_str(), kFolderMode) == 0)
        return true;
    // Kept because the stat below may overwrite errno.
    const int error = errno;
    struct stat st = {};
    if (error == EEXIST && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        return true;
    // A file in the folder's place: the folder cannot be made.
    errno = error == EEXIST ? ENOTDIR : error;
    return false;
}

// A file of another user's is never taken, shown or removed, even in a folder of ours.
bool isOwn(const Entry& entry)
{
    return entry.owner == ::geteuid();
}

// The companion goes first: if the run ends between the two calls, the mirror is still listed and
// a later prune can finish the work.
void removeMirror(const std::string& path)
{
    static_cast<void>(systemCalls().unlink(listMirrorInfoPath(path).c_str()));
    static_cast<void>(systemCalls().unlink(path.c_str()));
}

} // namespace

DrawingFolder::DrawingFolder(std::string path)
    : path_(std::move(path))
{
}

std::string DrawingFolder::forUser(const char* xdgStateHome, const char* home)
{
    if (xdgStateHome != nullptr && xdgStateHome[0] == '/')
        return std::string(xdgStateHome) + "/zozazurozi";
    if (home != nullptr && home[0] == '/')
        return std::string(home) + "/.local/state/zozazurozi";
    return {};
}

bool DrawingFolder::make() const
{
    if (path_.empty() || path_[0] != '/')
        return false;
    // For "/a/b/c" this makes "/a" and "/a/b"; the last call makes the whole path. Starting at 1
    // skips the root.
    for (std::size_t slash = path_.find('/', 1); slash != std::string::npos;
         slash = path_.find('/', slash + 1))
        if (!makeOneFolder(path_.substr(0, slash)))
            return false;
    return makeOneFolder(path_);
}

// The file is locked under its ".neu-" name and only then renamed. The lock stays with the open
// file through the rename, so prune cannot catch the mirror unlocked in between.
std::optional<LockedFile> DrawingFolder::createLocked() const
{
    // A file another window's clearing-out removed before it was locked is made again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const std::string stem = uniqueStem();
        const std::string made = path_ + '/' + std::string(kNewPrefix) + stem;
        FileDescriptor file
            = FileDescriptor::open(made.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, kFileMode);
        if (!file.valid())
            return std::nullopt;
        if (!tryLock(file, LOCK_EX)) {
            const int error = errno;
            static_cast<void>(systemCalls().unlink(made.c_str()));
            errno = error;
            return std::nullopt;
        }
        std::string named = path_ + '/' + std::string(kPrefix) + stem + std::string(kSuffix);
        if (systemCalls().rename(made.c_str(), named.c_str()) == 0)
            return LockedFile { std::move(file), std::move(named) };
        // ENOENT means the new file's name is gone, so the next attempt starts with a fresh stem;
        // other errors end the call.
        if (errno != ENOENT) {
            const int error = errno;
            static_cast<void>(systemCalls().unlink(made.c_str()));
            errno = error;
            return std::nullopt;
        }
    }
    return std::nullopt;
}

// The shared lock is only a probe, released on return, so a drawing reported here may be gone when
// claimNewest runs.
bool DrawingFolder::hasLeftDrawing() const
{
    for (const Entry& entry : listMirrors(path_)) {
        if (entry.size < kRecordSize || !isOwn(entry))
            continue;
        const FileDescriptor file = openEntry(path_, entry.name, O_RDONLY);
        if (file.valid() && tryLock(file, LOCK_SH))
            return true;
    }
    return false;
}

std::optional<LockedFile> DrawingFolder::claimNewest() const
{
    for (const Entry& entry : listMirrors(path_)) {
        if (!isOwn(entry))
            continue;
        FileDescriptor file = openEntry(path_, entry.name, O_RDWR);
        if (!file.valid() || !tryLock(file, LOCK_EX))
            continue;
        struct stat st = {};
        // No links left means that another window removed the file between the opening and the
        // lock. The size is read afresh because a window may have written to the file since the
        // listing.
        if (::fstat(file.get(), &st) != 0 || st.st_nlink == 0 || st.st_uid != ::geteuid()
            || static_cast<std::uint64_t>(st.st_size) < kRecordSize)
            continue;
        // Nothing of it is changed here: whether and how much of it is read is decided later.
        return LockedFile { std::move(file), path_ + '/' + entry.name };
    }
    return std::nullopt;
}

// The names are removed while the lock is still held; closing first would let another window claim
// the drawing. Afterwards the descriptor is invalid, so a second call removes nothing.
void DrawingFolder::discard(LockedFile& claimed)
{
    if (claimed.file.valid())
        removeMirror(claimed.path);
    static_cast<void>(claimed.file.close());
}

std::string DrawingFolder::setAside(LockedFile& claimed)
{
    std::string aside;
    if (claimed.file.valid()) {
        const std::size_t slash = claimed.path.rfind('/');
        const std::string folder = claimed.path.substr(0, slash + 1);
        // "zeichnung-1-2-3-0.pmo" becomes "beschaedigt-1-2-3-0.pmo". The path must carry the
        // mirror prefix, as those from claimNewest do.
        std::string name = claimed.path.substr(slash + 1);
        // Under a name no mirror has, so that it is offered no more and never cleared out.
        aside = folder + "beschaedigt-" + name.substr(kPrefix.size());
        // The companion follows only when the mirror was renamed, so that a failure leaves the
        // pair together under the old name.
        if (systemCalls().rename(claimed.path.c_str(), aside.c_str()) != 0)
            aside.clear();
        else
            static_cast<void>(systemCalls().rename(listMirrorInfoPath(claimed.path).c_str(),
                                                   listMirrorInfoPath(aside).c_str()));
    }
    static_cast<void>(claimed.file.close());
    return aside;
}

void DrawingFolder::prune(std::size_t keep) const
{
    std::size_t kept = 0;
    for (const Entry& entry : listMirrors(path_)) {
        const FileDescriptor file = openEntry(path_, entry.name, O_RDONLY);
        if (!file.valid() || !tryLock(file, LOCK_EX))
            continue;
        struct stat st = {};
        if (::fstat(file.get(), &st) != 0)
            continue;
        if (st.st_uid != ::geteuid())
            continue;
        // With keep at 2 and unlocked files holding, newest first, a record, nothing, a record and
        // a record, the first and third stay. Files of running windows were skipped above and do
        // not count towards keep.
        if (static_cast<std::uint64_t>(st.st_size) >= kRecordSize && kept < keep) {
            ++kept;
            continue;
        }
        removeMirror(path_ + '/' + entry.name);
    }
}
