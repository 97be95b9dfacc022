/*
 * Uses flock to tell drawings in use from those left behind: whoever holds a file's lock owns it,
 * and closing the descriptor ends that. A new file is locked under a temporary name and then
 * renamed, while claiming, asking and pruning walk a newest-first listing and pass over what they
 * cannot lock. The listing is only a snapshot, so claiming and pruning look at a file's size again
 * once they hold its lock. The folder has to exist before a file can be created in it.
 */
#include "commands/DrawingFolder.h"

#include "commands/RecordImage.h"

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

// At least one character must stand between prefix and suffix: "zeichnung-.pmo" has exactly 10 + 4
// characters and is refused. Names with the temporary prefix do not match either, so listings
// leave them out.
bool isMirrorName(std::string_view name)
{
    return name.size() > kPrefix.size() + kSuffix.size() && name.starts_with(kPrefix)
        && name.ends_with(kSuffix);
}

struct Entry
{
    std::string name;
    struct timespec changed = {};
    std::uint64_t size = 0;
};

// Equal times fall back to the name, which is unique in a folder, so the order is the same on each
// listing.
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
    // O_NONBLOCK keeps a FIFO under a mirror name from holding up the open; the type check below
    // then turns it away.
    FileDescriptor file
        = FileDescriptor::open((folder + '/' + name).c_str(), flags | O_NOFOLLOW | O_NONBLOCK);
    struct stat st = {};
    if (!file.valid() || ::fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return {};
    return file;
}

// Never waits: a lock held elsewhere gives false at once, as does any error but an interrupting
// signal. The lock belongs to this opening of the file, so a second opening in the same process
// conflicts with it too.
bool tryLock(const FileDescriptor& file, int kind)
{
    int result;
    do {
        result = ::flock(file.get(), kind | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    return result == 0;
}

// The mirror files of the folder with their state when listed, newest first.
std::vector<Entry> listMirrors(const std::string& folder)
{
    std::vector<Entry> entries;
    DIR* dir = ::opendir(folder.c_str());
    // A folder that cannot be opened, such as one not made yet, counts as empty.
    if (dir == nullptr)
        return entries;
    while (const dirent* e = ::readdir(dir)) {
        if (!isMirrorName(e->d_name))
            continue;
        struct stat st = {};
        if (::fstatat(::dirfd(dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0
            || !S_ISREG(st.st_mode))
            continue;
        entries.push_back({ e->d_name, st.st_mtim, static_cast<std::uint64_t>(st.st_size) });
    }
    ::closedir(dir);
    std::sort(entries.begin(), entries.end(), newerFirst);
    return entries;
}

// The process number separates windows that read the same time, the counter two calls within one
// process.
std::string uniqueStem()
{
    static std::atomic<unsigned> sequence { 0 };
    struct timespec now = {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return std::to_string(now.tv_sec) + '-' + std::to_string(now.tv_nsec) + '-'
        + std::to_string(::getpid()) + '-' + std::to_string(sequence++);
}

bool makeOneFolder(const std::string& path)
{
    if (::mkdir(path.c_str(), kFolderMode) == 0)
        return true;
    struct stat st = {};
    // errno is tested before stat can overwrite it. stat follows links, so a link to a folder
    // passes as one.
    return errno == EEXIST && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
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
    // The search starts behind the root slash: for "/a/b/c" the loop makes "/a" and "/a/b", and
    // the last line makes the whole path.
    for (std::size_t slash = path_.find('/', 1); slash != std::string::npos;
         slash = path_.find('/', slash + 1))
        if (!makeOneFolder(path_.substr(0, slash)))
            return false;
    return makeOneFolder(path_);
}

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
        // Locking comes before the rename, which leaves the lock in place; the other way round,
        // another window could claim the file in between.
        if (!tryLock(file, LOCK_EX)) {
            ::unlink(made.c_str());
            return std::nullopt;
        }
        std::string named = path_ + '/' + std::string(kPrefix) + stem + std::string(kSuffix);
        if (::rename(made.c_str(), named.c_str()) == 0)
            return LockedFile { std::move(file), std::move(named) };
        // Only a vanished temporary name is worth another try, with a fresh stem; other errors
        // would most likely come back.
        if (errno != ENOENT) {
            ::unlink(made.c_str());
            return std::nullopt;
        }
    }
    return std::nullopt;
}

bool DrawingFolder::hasLeftDrawing() const
{
    for (const Entry& entry : listMirrors(path_)) {
        if (entry.size < kRecordSize)
            continue;
        const FileDescriptor file = openEntry(path_, entry.name, O_RDONLY);
        // A shared lock is refused while a window holds its exclusive one, yet lets several askers
        // look at once. It ends with this function, so a true answer reserves nothing.
        if (file.valid() && tryLock(file, LOCK_SH))
            return true;
    }
    return false;
}

std::optional<LockedFile> DrawingFolder::claimNewest() const
{
    for (const Entry& entry : listMirrors(path_)) {
        FileDescriptor file = openEntry(path_, entry.name, O_RDWR);
        if (!file.valid() || !tryLock(file, LOCK_EX))
            continue;
        struct stat st = {};
        // Another window may have discarded the file between the opening and the lock; the
        // descriptor still works then, but the link count is 0.
        if (::fstat(file.get(), &st) != 0 || st.st_nlink == 0
            || static_cast<std::uint64_t>(st.st_size) < kRecordSize)
            continue;
        // A record torn by a failing disk or a lost power is not part of the drawing.
        const off_t whole = st.st_size - st.st_size % static_cast<off_t>(kRecordSize);
        // If a record had 100 bytes, 250 would be cut to 200. The size check above leaves at least
        // one whole record.
        if (whole != st.st_size && ::ftruncate(file.get(), whole) != 0)
            continue;
        return LockedFile { std::move(file), path_ + '/' + entry.name };
    }
    return std::nullopt;
}

// The name goes while the lock is still held, so nobody can claim the file in between. The path
// stays set, but a second call removes nothing because the descriptor is no longer valid.
void DrawingFolder::discard(LockedFile& claimed)
{
    if (claimed.file.valid())
        ::unlink(claimed.path.c_str());
    static_cast<void>(claimed.file.close());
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
        // Only unlocked files with a record use up the allowance. With keep 1 and, newest first, a
        // full, an empty and a full file, the first stays and the other two go.
        if (static_cast<std::uint64_t>(st.st_size) >= kRecordSize && kept < keep) {
            ++kept;
            continue;
        }
        ::unlink((path_ + '/' + entry.name).c_str());
    }
}
