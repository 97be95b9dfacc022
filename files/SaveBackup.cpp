#include "files/SaveBackup.h"

#include "files/EarlierContentNotices.h"
#include "files/FileDescriptor.h"
#include "commands/FileErrors.h"
#include "files/SaveTemporaries.h"
#include "files/SystemCalls.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::size_t kCopyBlock = 1 << 20;
constexpr const char* kBackupSuffix = ".zozazurozi-sicherung";
// Folder entries longer than this are shortened, with a hash of the whole name, to stay within
// every file system's limit of 255 bytes.
constexpr std::size_t kLongestName = 200;

std::string hexHash(const std::string& text)
{
    std::uint64_t hash = 14695981039346656037ull; // FNV-1a
    for (const unsigned char c : text)
        hash = (hash ^ c) * 1099511628211ull;
    char digits[17];
    std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(hash));
    return digits;
}

std::string shortened(const std::string& name)
{
    if (name.size() <= kLongestName)
        return name;
    return name.substr(name.size() - (kLongestName - 17)) + "-" + hexHash(name);
}

// The file's name with every link and "." or ".." on the way resolved, so that every name of
// it finds the same backup in the state folder.
std::string absoluteName(const std::string& file)
{
    char resolved[PATH_MAX];
    if (::realpath(file.c_str(), resolved) != nullptr)
        return resolved;
    if (::realpath(parentFolder(file).c_str(), resolved) != nullptr)
        return std::string(resolved) + "/" + baseName(file);
    return file;
}

// The whole path in one folder entry, reversibly: '%' and '/' are written as %25 and %2F.
std::string encodedPath(const std::string& path)
{
    std::string out;
    for (const char c : path) {
        if (c == '%')
            out += "%25";
        else if (c == '/')
            out += "%2F";
        else
            out += c;
    }
    return out;
}

int makeFolder(const std::string& path)
{
    if (systemCalls().mkdir(path.c_str(), 0700) == 0 || errno == EEXIST)
        return 0;
    return errno;
}

// Creates the state folder and the folders above it that are missing, for the user alone.
int makeStateFolder(const std::string& folder)
{
    for (std::size_t slash = folder.find('/', 1); slash != std::string::npos;
         slash = folder.find('/', slash + 1)) {
        if (const int err = makeFolder(folder.substr(0, slash)); err != 0 && err != EACCES)
            return err;
    }
    return makeFolder(folder);
}

int syncFolder(const std::string& folder)
{
    FileDescriptor dir = FileDescriptor::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (!dir.valid())
        return errno;
    if (systemCalls().fsync(dir.get()) != 0 && errno != EINVAL)
        return errno;
    return 0;
}

// Copies size bytes from the start of from to the start of to; 0 or the error number.
int copyBytes(int from, int to, std::uint64_t size)
{
    std::vector<unsigned char> block(static_cast<std::size_t>(
        std::min<std::uint64_t>(kCopyBlock, std::max<std::uint64_t>(size, 1))));
    std::uint64_t done = 0;
    while (done < size) {
        const std::size_t want
            = static_cast<std::size_t>(std::min<std::uint64_t>(block.size(), size - done));
        const ssize_t got = systemCalls().pread(from, block.data(), want, static_cast<off_t>(done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return errno;
        if (got == 0)
            return EIO; // the file is shorter than it was a moment ago
        std::size_t put = 0;
        while (put < static_cast<std::size_t>(got)) {
            const ssize_t n
                = systemCalls().pwrite(to, block.data() + put, static_cast<std::size_t>(got) - put,
                                       static_cast<off_t>(done + put));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return n < 0 ? errno : ENOSPC;
            put += static_cast<std::size_t>(n);
        }
        done += static_cast<std::size_t>(got);
    }
    return 0;
}

// Writes a synced copy of size bytes of source under name, which appears only once the copy is
// complete and synced, and leaves it open as kept; 0 or the error number.
int writeCopy(const std::string& name, int source, std::uint64_t size, FileDescriptor& kept)
{
    const std::string folder = parentFolder(name);
    FileDescriptor copy = FileDescriptor::open(folder.c_str(), O_TMPFILE | O_RDWR, 0600);
    std::string temporary;
    if (!copy.valid()) {
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            return errno;
        // Without unnamed files the copy is made under a passing name, renamed once synced.
        // A passing copy that a killed save left was removed before this save began; one that
        // a living save holds makes this one fail (EEXIST).
        temporary = name + kBackupCopySuffix;
        copy
            = FileDescriptor::open(temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
        if (!copy.valid())
            return errno;
        lockTemporary(copy.get());
    }
    auto fail = [&temporary](int err) {
        if (!temporary.empty())
            static_cast<void>(systemCalls().unlink(temporary.c_str()));
        return err;
    };
    if (const int err = copyBytes(source, copy.get(), size); err != 0)
        return fail(err);
    if (systemCalls().fsync(copy.get()) != 0)
        return fail(errno);
    if (temporary.empty()) {
        const std::string self = "/proc/self/fd/" + std::to_string(copy.get());
        if (systemCalls().linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW)
            != 0)
            return errno;
    } else if (systemCalls().rename(temporary.c_str(), name.c_str()) != 0) {
        return fail(errno);
    }
    if (const int err = syncFolder(folder); err != 0) {
        static_cast<void>(systemCalls().unlink(name.c_str()));
        return err;
    }
    kept = std::move(copy);
    return 0;
}

bool sameContent(int a, int b)
{
    std::vector<unsigned char> x(kCopyBlock);
    std::vector<unsigned char> y(kCopyBlock);
    for (off_t at = 0;;) {
        const ssize_t n = ::pread(a, x.data(), x.size(), at);
        const ssize_t m = ::pread(b, y.data(), y.size(), at);
        if (n < 0 || m < 0 || n != m)
            return false;
        if (n == 0)
            return true;
        if (!std::equal(x.begin(), x.begin() + n, y.begin()))
            return false;
        at += n;
    }
}

// A regular file of the user's own: another user's file under a backup's name is none of ours,
// whatever its name, and is neither moved nor removed nor reported.
bool isOwnBackup(const std::string& path, struct stat& st)
{
    return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid();
}

// The backup's name with the moment it was found, which no save uses: "NAME-JJJJ-MM-TT-hhmmss",
// with "-2", "-3" … after it where that name is taken.
std::string datedName(const std::string& backup, int attempt)
{
    const std::time_t now = std::time(nullptr);
    std::tm local = {};
    char stamp[32] = "";
    if (::localtime_r(&now, &local) != nullptr)
        std::strftime(stamp, sizeof stamp, "-%Y-%m-%d-%H%M%S", &local);
    std::string name = backup + stamp;
    if (attempt > 1)
        name += "-" + std::to_string(attempt);
    return name;
}

// Gives the backup a dated name of its own, never over another file; the new name, or empty
// when it cannot be moved.
std::string keepUnderDatedName(const std::string& backup)
{
    for (int attempt = 1; attempt <= 100; ++attempt) {
        const std::string name = datedName(backup, attempt);
        if (systemCalls().linkat(AT_FDCWD, backup.c_str(), AT_FDCWD, name.c_str(), 0) == 0) {
            if (systemCalls().unlink(backup.c_str()) != 0) {
                static_cast<void>(systemCalls().unlink(name.c_str()));
                return {};
            }
            static_cast<void>(syncFolder(parentFolder(backup)));
            return name;
        }
        if (errno != EEXIST)
            return {};
    }
    return {};
}

} // namespace

std::string backupStateFolder()
{
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state && state[0] == '/')
        return std::string(state) + "/zozazurozi";
    const char* home = std::getenv("HOME");
    return std::string(home && home[0] == '/' ? home : "/tmp") + "/.local/state/zozazurozi";
}

std::string backupBeside(const std::string& file)
{
    const std::string name = absoluteName(file);
    return parentFolder(name) + "/" + shortened("." + baseName(name) + kBackupSuffix);
}

std::string backupInStateFolder(const std::string& file)
{
    return backupStateFolder() + "/" + shortened(encodedPath(absoluteName(file)) + kBackupSuffix);
}

SaveBackup::SaveBackup(const std::string& file, int fd, std::uint64_t size)
    : size_(size)
{
    int err = EEXIST;
    if (!isSharedStickyFolder(parentFolder(absoluteName(file)))) {
        const std::string beside = backupBeside(file);
        err = writeCopy(beside, fd, size, copy_);
        if (err == 0) {
            path_ = beside;
            return;
        }
    }
    // A folder that takes no new file (or has no room for one, or holds another's file under
    // the backup's name) still leaves the state folder.
    const std::string kept = backupInStateFolder(file);
    int stateErr = makeStateFolder(parentFolder(kept));
    if (stateErr == 0)
        stateErr = writeCopy(kept, fd, size, copy_);
    if (stateErr == 0) {
        path_ = kept;
        return;
    }
    // A failure of the disk itself is told as it is; otherwise neither place takes a backup,
    // whatever the state folder's own reason.
    if (err != EACCES && err != EPERM && err != EROFS && err != EEXIST)
        throw errnoError(err);
    throw EInOutError(kNoPlaceForBackup,
                      "Kein Platz für eine Sicherung des bisherigen Inhalts, weder neben "
                          + baseName(file) + " noch in " + parentFolder(kept));
}

bool SaveBackup::restoreInto(int fd) const
{
    // The copy as it was made, whatever has been done to its name since.
    return copy_.valid() && copyBytes(copy_.get(), fd, size_) == 0
        && systemCalls().ftruncate(fd, static_cast<off_t>(size_)) == 0
        && systemCalls().fsync(fd) == 0;
}

void SaveBackup::discard()
{
    // A backup that cannot be removed only costs room; the save itself is done.
    if (systemCalls().unlink(path_.c_str()) == 0)
        static_cast<void>(syncFolder(parentFolder(path_)));
    else if (copy_.valid())
        markNoLongerNeeded(copy_.get());
}

void markNoLongerNeeded(int fd)
{
    if (systemCalls().fchmod(fd, 0) == 0)
        static_cast<void>(systemCalls().fsync(fd));
}

bool isSharedStickyFolder(const std::string& folder)
{
    struct stat st = {};
    return ::stat(folder.c_str(), &st) == 0 && (st.st_mode & S_ISVTX) && (st.st_mode & S_IWOTH);
}

void removeStaleBackupCopies(const std::string& file)
{
    removeIfStale(backupBeside(file) + kBackupCopySuffix);
    removeIfStale(backupInStateFolder(file) + kBackupCopySuffix);
}

void checkForLeftoverBackup(const std::string& file)
{
    for (const std::string& backup : { backupBeside(file), backupInStateFolder(file) }) {
        struct stat st = {};
        if (!isOwnBackup(backup, st))
            continue;
        if ((st.st_mode & 07777) == 0) {
            // Its save finished but could not remove it.
            static_cast<void>(systemCalls().unlink(backup.c_str()));
            continue;
        }
        {
            const FileDescriptor mine = FileDescriptor::open(file.c_str(), O_RDONLY | O_NONBLOCK);
            const FileDescriptor kept = FileDescriptor::open(backup.c_str(), O_RDONLY | O_NOFOLLOW);
            if (mine.valid() && kept.valid() && sameContent(mine.get(), kept.get())) {
                static_cast<void>(::unlink(backup.c_str()));
                continue;
            }
        }
        const std::string setAside = keepUnderDatedName(backup);
        if (setAside.empty()) {
            // Where it cannot be set aside, the next save's backup could not take its place:
            // the user has to move it first.
            throw EInOutError(kEarlierContentKept, EarlierContent { file, backup }.message());
        }
        noteEarlierContent({ file, setAside });
    }
}
