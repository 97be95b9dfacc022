#include "files/SaveTemporaries.h"

#include "files/FileDescriptor.h"
#include "commands/FileErrors.h"
#include "files/SystemCalls.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::size_t kSuffixDigits = 8;
// Before the digits: ".NAME." and eight hex digits alone is a name a user's own file may have
// (a checksum, a date), and the cleaning must never take such a file for a temporary.
constexpr std::string_view kTemporaryMark = "zozazurozi-neu-";
// A target's name is cut to this length in its temporaries' names, so that they fit whatever
// the length of the target's name.
constexpr std::size_t kNameInTemporary = 200;

// ".NAME.zozazurozi-neu-" of the target's temporaries.
std::string temporaryPrefix(const std::string& target)
{
    std::string prefix = ".";
    prefix.append(baseName(target), 0, kNameInTemporary);
    return prefix + "." + std::string(kTemporaryMark);
}

bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

bool isTemporaryOf(const std::string& entry, const std::string& prefix)
{
    if (entry.size() != prefix.size() + kSuffixDigits || !entry.starts_with(prefix))
        return false;
    for (std::size_t i = prefix.size(); i < entry.size(); ++i) {
        if (!isHexDigit(entry[i]))
            return false;
    }
    return true;
}

} // namespace

void removeIfStale(const std::string& path)
{
    struct stat st = {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid())
        return;
    FileDescriptor file
        = FileDescriptor::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (!file.valid())
        file = FileDescriptor::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    struct stat now = {};
    if (!file.valid() || ::fstat(file.get(), &now) != 0 || now.st_dev != st.st_dev
        || now.st_ino != st.st_ino)
        return;
    if (systemCalls().flock(file.get(), LOCK_EX | LOCK_NB) != 0)
        return; // a living save's, or a file system without locks: left alone
    static_cast<void>(systemCalls().unlink(path.c_str()));
}

std::string temporaryName(const std::string& target)
{
    static unsigned counter = 0;
    const auto tick = static_cast<unsigned long long>(
        std::chrono::steady_clock::now().time_since_epoch().count());
    const unsigned long long mix
        = tick ^ (static_cast<unsigned long long>(::getpid()) << 20) ^ (++counter * 7919ull);
    char suffix[kSuffixDigits + 1];
    std::snprintf(suffix, sizeof suffix, "%08llx", mix & 0xFFFFFFFFull);
    return parentFolder(target) + "/" + temporaryPrefix(target) + suffix;
}

void lockTemporary(int fd)
{
    static_cast<void>(systemCalls().flock(fd, LOCK_EX | LOCK_NB));
}

void removeStaleTemporaries(const std::string& target)
{
    const std::string folder = parentFolder(target);
    const std::string prefix = temporaryPrefix(target);
    std::vector<std::string> stale;
    if (DIR* dir = ::opendir(folder.c_str())) {
        const std::unique_ptr<DIR, int (*)(DIR*)> closing(dir, ::closedir);
        while (const dirent* entry = ::readdir(dir)) {
            if (isTemporaryOf(entry->d_name, prefix))
                stale.push_back(folder + "/" + entry->d_name);
        }
    }
    for (const std::string& path : stale)
        removeIfStale(path);
}
