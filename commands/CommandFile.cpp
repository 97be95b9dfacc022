// Command files: a headerless sequence of 24-byte record images, oldest command first.

#include "commands/Pumoliste_U.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::size_t kRecordSize = 24;
// Records per system call: large blocks keep a file of a million records well under a second.
constexpr std::size_t kBlockRecords = 43690; // just under 1 MiB
constexpr std::size_t kBlockBytes = kRecordSize * kBlockRecords;

constexpr int kFileNotFound = 2;
constexpr int kInvalidFileName = 3;
constexpr int kTooManyFiles = 4;
constexpr int kAccessDenied = 5;
constexpr int kReadBeyondEnd = 100;
constexpr int kDiskFull = 101;

struct ErrnoCode
{
    int err;
    int code;
};

// How the system's error numbers map onto the codes the user sees; any other number n is
// reported as code n, "E/A-Fehler n". A missing folder shares ENOENT with a missing file, so
// pathError tells them apart.
constexpr std::array<ErrnoCode, 10> kErrnoCodes = { {
    { ENOENT, kFileNotFound },
    { ENOTDIR, kInvalidFileName },
    { EMFILE, kTooManyFiles },
    { ENFILE, kTooManyFiles },
    { EACCES, kAccessDenied },
    { EROFS, kAccessDenied },
    { EPERM, kAccessDenied },
    { ENOSPC, kDiskFull },
    { EFBIG, kDiskFull },
    { EDQUOT, kDiskFull },
} };

struct CodeMessage
{
    int code;
    const char* message;
};

constexpr std::array<CodeMessage, 6> kMessages = { {
    { kFileNotFound, "Datei nicht gefunden" },
    { kInvalidFileName, "Ungültiger Dateiname" },
    { kTooManyFiles, "Zu viele geöffnete Dateien" },
    { kAccessDenied, "Dateizugriff verweigert" },
    { kReadBeyondEnd, "Versuch hinter dem Dateiende zu lesen" },
    { kDiskFull, "Zu wenig Speicherplatz" },
} };

EInOutError errorWithCode(int code)
{
    for (const CodeMessage& m : kMessages) {
        if (m.code == code)
            return EInOutError(code, m.message);
    }
    return EInOutError(code, "E/A-Fehler " + std::to_string(code));
}

EInOutError errnoError(int err)
{
    for (const ErrnoCode& e : kErrnoCodes) {
        if (e.err == err)
            return errorWithCode(e.code);
    }
    // Not through the message table: EIO is 5 as well, but no refused access.
    return EInOutError(err, "E/A-Fehler " + std::to_string(err));
}

std::string parentFolder(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

std::string baseName(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool isFolder(const std::string& path)
{
    struct stat st = {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The error for a failed operation on path; a missing file is told apart from a missing folder
// on the way to it.
EInOutError pathError(const std::string& path, int err)
{
    if (err == ENOENT && (path.empty() || !isFolder(parentFolder(path))))
        return errorWithCode(kInvalidFileName);
    return errnoError(err);
}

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
        const int result = ::close(std::exchange(fd_, -1));
        return result == 0 ? 0 : errno;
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

int openRetrying(const char* path, int flags, mode_t mode = 0)
{
    int fd;
    do {
        fd = ::open(path, flags | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// Reads up to size bytes; fewer only at the end of the file. Returns 0 or the error number.
int readFully(int fd, unsigned char* data, std::size_t size, std::size_t& got)
{
    got = 0;
    while (got < size) {
        const ssize_t n = ::read(fd, data + got, size - got);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    return 0;
}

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

tbefehl decodeRecord(const unsigned char* p)
{
    std::uint64_t wert = 0;
    for (int i = 7; i >= 0; --i)
        wert = (wert << 8) | p[8 + i];
    std::uint32_t farbe = 0;
    for (int i = 3; i >= 0; --i)
        farbe = (farbe << 8) | p[16 + i];
    return tbefehl { p[0], std::bit_cast<double>(wert), farbe, p[20] != 0 };
}

void encodeRecord(const tbefehl& b, unsigned char* p)
{
    std::array<unsigned char, kRecordSize> image {};
    image[0] = b.befehl;
    const std::uint64_t wert = std::bit_cast<std::uint64_t>(b.wert);
    for (int i = 0; i < 8; ++i)
        image[8 + i] = static_cast<unsigned char>(wert >> (8 * i));
    for (int i = 0; i < 4; ++i)
        image[16 + i] = static_cast<unsigned char>(b.farbe >> (8 * i));
    image[20] = b.stift ? 1 : 0;
    for (unsigned char c : image)
        *p++ = c;
}

// Reads the existing file at path, for reading only, and hands its whole records to take, a
// block at a time. A last piece shorter than a record fails with code 100 after the whole
// records before it have been handed out.
template<typename Take> void readRecordFile(const std::string& path, Take take)
{
    const FileDescriptor file(openRetrying(path.c_str(), O_RDONLY | O_NONBLOCK));
    if (!file.valid())
        throw pathError(path, errno);
    struct stat st = {};
    if (::fstat(file.get(), &st) != 0)
        throw errnoError(errno);
    if (S_ISDIR(st.st_mode))
        throw errnoError(EISDIR);
    const auto length = static_cast<std::uint64_t>(st.st_size > 0 ? st.st_size : 0);

    std::vector<unsigned char> block(kBlockBytes);
    std::uint64_t position = 0;
    while (position < length) {
        const std::uint64_t wanted = std::min<std::uint64_t>(kBlockBytes, length - position);
        std::size_t got = 0;
        const int err = readFully(file.get(), block.data(), static_cast<std::size_t>(wanted), got);
        const std::size_t whole = got / kRecordSize;
        take(block.data(), whole);
        position += whole * kRecordSize;
        if (err != 0)
            throw errnoError(err);
        if (got % kRecordSize != 0 || got < wanted)
            throw errorWithCode(kReadBeyondEnd);
    }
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

// A new file beside the target that replaces it once complete, and is removed unless it did.
class TemporaryFile
{
public:
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    // Creates the file; the mode passes through the umask like that of any new file. Returns
    // the error number when no file could be created.
    static int create(const std::string& target, mode_t mode, TemporaryFile& out)
    {
        static unsigned counter = 0;
        const std::string folder = parentFolder(target) + "/";
        // Short enough that the name fits whatever the length of the target's.
        std::string stem(1, '.');
        stem.append(baseName(target), 0, 200);
        stem += '.';
        int err = EEXIST;
        for (int attempt = 0; attempt < 100 && err == EEXIST; ++attempt) {
            const auto tick = static_cast<unsigned long long>(
                std::chrono::steady_clock::now().time_since_epoch().count());
            const unsigned long long mix = tick
                ^ (static_cast<unsigned long long>(::getpid()) << 20) ^ (++counter * 7919ull);
            char suffix[17];
            std::snprintf(suffix, sizeof suffix, "%08llx", mix & 0xFFFFFFFFull);
            std::string name = folder + stem + suffix;
            FileDescriptor fd(openRetrying(name.c_str(), O_WRONLY | O_CREAT | O_EXCL, mode));
            if (fd.valid()) {
                out.name_ = std::move(name);
                out.file_ = std::move(fd);
                return 0;
            }
            err = errno;
        }
        return err;
    }

    TemporaryFile() = default;
    ~TemporaryFile()
    {
        file_ = FileDescriptor();
        if (!name_.empty())
            static_cast<void>(::unlink(name_.c_str()));
    }

    FileDescriptor& file() { return file_; }
    const std::string& name() const { return name_; }
    // The file now is the target under the target's name; nothing left to remove.
    void kept() { name_.clear(); }

private:
    std::string name_;
    FileDescriptor file_;
};

void writeRecords(int fd, const CommandStore& records)
{
    std::vector<unsigned char> block(std::min(records.size(), kBlockRecords) * kRecordSize);
    std::size_t done = 0;
    while (done < records.size()) {
        const std::size_t n = std::min(records.size() - done, kBlockRecords);
        for (std::size_t i = 0; i < n; ++i)
            encodeRecord(records[done + i], block.data() + i * kRecordSize);
        writeFully(fd, block.data(), n * kRecordSize);
        done += n;
    }
}

void flushAndClose(FileDescriptor& file)
{
    // EINVAL: a device or pipe that has nothing to flush.
    if (::fsync(file.get()) != 0 && errno != EINVAL)
        throw errnoError(errno);
    if (const int err = file.close(); err != 0)
        throw errnoError(err);
}

// Makes a finished rename survive a crash. The file already stands under its name, so a
// failure here is not reported as a failed save.
void syncFolder(const std::string& folder)
{
    FileDescriptor dir(openRetrying(folder.c_str(), O_RDONLY | O_DIRECTORY));
    if (dir.valid())
        static_cast<void>(::fsync(dir.get()));
}

// Overwrites the target itself, for where it cannot be replaced.
void writeInPlace(const std::string& target, const CommandStore& records)
{
    FileDescriptor file(openRetrying(target.c_str(), O_WRONLY | O_TRUNC));
    if (!file.valid())
        throw pathError(target, errno);
    writeRecords(file.get(), records);
    flushAndClose(file);
}

} // namespace

bool tpumoliste::vorhanden() const
{
    try {
        readRecordFile(dateiname, [](const unsigned char*, std::size_t) {});
        return true;
    } catch (...) {
        return false;
    }
}

void tpumoliste::oeffnen()
{
    readRecordFile(dateiname, [this](const unsigned char* data, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i)
            anfuegen(decodeRecord(data + i * kRecordSize));
    });
}

void tpumoliste::speichern()
{
    startsetzen();
    const std::string target = resolveLinks(dateiname);

    struct stat st = {};
    const bool exists = ::stat(target.c_str(), &st) == 0;
    if (!exists && errno != ENOENT)
        throw pathError(target, errno);
    if (!exists && (target.empty() || !isFolder(parentFolder(target))))
        throw errorWithCode(kInvalidFileName);
    if (exists && S_ISDIR(st.st_mode))
        throw errnoError(EISDIR);
    if (exists) {
        // The rename below would replace a file that may not be written; refuse it first.
        FileDescriptor probe(openRetrying(target.c_str(), O_WRONLY | O_NONBLOCK));
        if (!probe.valid())
            throw pathError(target, errno);
        // Devices and pipes are written to, never replaced by a plain file.
        if (!S_ISREG(st.st_mode)) {
            writeInPlace(target, liste_);
            return;
        }
    }

    // The folder may forbid new files, or (sticky, like /tmp) replacing another user's file,
    // while the target itself may be written: then it is written in place, as it always could.
    const auto folderForbids
        = [exists](int err) { return exists && (err == EACCES || err == EPERM); };
    TemporaryFile temp;
    if (const int err = TemporaryFile::create(target, exists ? 0600 : 0666, temp); err != 0) {
        if (!folderForbids(err))
            throw pathError(target, err);
        writeInPlace(target, liste_);
        return;
    }
    if (exists && ::fchmod(temp.file().get(), st.st_mode & 07777) != 0)
        throw errnoError(errno);
    writeRecords(temp.file().get(), liste_);
    flushAndClose(temp.file());
    if (::rename(temp.name().c_str(), target.c_str()) != 0) {
        const int err = errno;
        if (!folderForbids(err))
            throw pathError(target, err);
        writeInPlace(target, liste_);
        return;
    }
    temp.kept();
    syncFolder(parentFolder(target));
}
