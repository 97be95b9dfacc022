// Command files: a headerless sequence of 24-byte record images, oldest command first.

#include "commands/CommandFileReader.h"
#include "commands/Pumoliste_U.h"
#include "platform/HugePageAllocator.h"

#include "commands/FileDescriptor.h"
#include "commands/FileErrors.h"
#include "commands/FileReplacement.h"
#include "commands/MemoryBudget.h"
#include "commands/RecordEncoding.h"
#include "commands/RecordImage.h"
#include "commands/SaveBackup.h"
#include "commands/DeviceReadWait.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <new>
#include <span>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Records per system call: large blocks keep a file of a million records well under a second.
constexpr std::size_t kBlockRecords = 43690; // just under 1 MiB
constexpr std::size_t kBlockBytes = kRecordSize * kBlockRecords;
// A pipe or device hands out little at a time; a smaller block serves it as well.
constexpr std::size_t kStreamBlockBytes = kRecordSize * 2730; // just under 64 KiB
// What one record costs in memory beyond its own bytes: a share of its block and of the
// block's pointer, generously rounded.
constexpr std::uint64_t kRecordMemory = sizeof(tbefehl) + 1;

// Waits, as long as reading special files may, until fd has data or its end to give.
void waitForData(int fd)
{
    const int limit = std::max(specialFileWait(), -1); // -1: as long as it takes
    pollfd wanted { fd, POLLIN, 0 };
    int ready = 0;
    do {
        ready = ::poll(&wanted, 1, limit);
    } while (ready < 0 && errno == EINTR);
    if (ready < 0)
        throw errnoError(errno);
    if (ready == 0)
        throw EInOutError(ETIMEDOUT,
                          "Zeitüberschreitung: " + std::to_string(limit / 1000)
                              + " Sekunden lang kam nichts zu lesen");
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

// The same for a pipe, FIFO or device, opened without blocking: it is waited for only as long
// as specialFileWait allows. An end before anything came (a FIFO that no writer has opened yet
// reads as ended) is waited past once, as a blocking open would wait for the writer; a FIFO
// whose writer came and went, even without a word, has ended by then.
int readArriving(int fd, unsigned char* data, std::size_t size, std::size_t& got, bool& started)
{
    got = 0;
    while (got < size) {
        const ssize_t n = ::read(fd, data + got, size - got);
        if (n > 0) {
            got += static_cast<std::size_t>(n);
            started = true;
        } else if (n == 0 && started) {
            break;
        } else if (n == 0 || errno == EAGAIN) {
            waitForData(fd);
            started = true;
        } else if (errno != EINTR) {
            return errno;
        }
    }
    return 0;
}

tbefehl decodeRecord(const unsigned char* p)
{
    std::uint64_t wert = 0;
    for (int i = 7; i >= 0; --i)
        wert = (wert << 8) | p[kWertOffset + i];
    std::uint32_t farbe = 0;
    for (int i = 3; i >= 0; --i)
        farbe = (farbe << 8) | p[kFarbeOffset + i];
    return tbefehl { p[kBefehlOffset], std::bit_cast<double>(wert), farbe, p[kStiftOffset] != 0 };
}

// The one rule by which records come back from their file images: count images from images
// into out, which may be the images' own memory (each record takes its image's place).
void decodeRecords(const unsigned char* images, std::size_t count, tbefehl* out)
{
    for (std::size_t i = 0; i < count; ++i)
        out[i] = decodeRecord(images + i * kRecordSize);
}

// Only a regular file tells its length; a file of /proc reports 0 whatever it holds. start is
// where reading begins: standard input may be handed over partly read.
bool lengthKnown(const struct stat& st, std::uint64_t start)
{
    return S_ISREG(st.st_mode) && static_cast<std::uint64_t>(st.st_size) > start;
}

// A command file opened for reading only, with what the system says about it.
struct OpenedFile
{
    FileDescriptor file;
    struct stat st = {};
    std::uint64_t start = 0;

    bool lengthKnown() const { return ::lengthKnown(st, start); }
    std::uint64_t length() const { return static_cast<std::uint64_t>(st.st_size) - start; }
};

// Standard input, read from where it stands, through a descriptor of its own that shares the
// position. A closed standard input (held by a placeholder that fails every read) fails here or
// on the first read.
OpenedFile openStandardInput()
{
    OpenedFile opened { FileDescriptor(::fcntl(0, F_DUPFD_CLOEXEC, 3)) };
    if (!opened.file.valid() || ::fstat(opened.file.get(), &opened.st) != 0)
        throw errnoError(errno);
    if (S_ISDIR(opened.st.st_mode))
        throw errnoError(EISDIR);
    if (S_ISREG(opened.st.st_mode)) {
        const off_t at = ::lseek(opened.file.get(), 0, SEEK_CUR);
        if (at < 0)
            throw errnoError(errno);
        opened.start = static_cast<std::uint64_t>(at);
    }
    return opened;
}

// Opens a command file for reading. Unless only its format is checked, a file whose save was
// interrupted is refused with a message that says where its earlier content is.
enum class LeftoverCheck { skip, report };

OpenedFile openForReading(const std::string& path, LeftoverCheck leftover = LeftoverCheck::report)
{
    if (path == kStandardInputName)
        return openStandardInput();
    // Not blocking, so that a FIFO without a writer cannot hang the open.
    OpenedFile opened { FileDescriptor::open(path.c_str(), O_RDONLY | O_NONBLOCK) };
    if (!opened.file.valid())
        throw pathError(path, errno);
    if (::fstat(opened.file.get(), &opened.st) != 0)
        throw errnoError(errno);
    if (S_ISDIR(opened.st.st_mode))
        throw errnoError(EISDIR);
    if (S_ISREG(opened.st.st_mode) && leftover == LeftoverCheck::report)
        checkForLeftoverBackup(path);
    // A pipe or device stays without blocking: readArriving waits for it, within limits.
    return opened;
}

// Hands the whole records up to the length the system reported to take(images, n), reading
// into block a piece at a time; the images always start at the block's start. A last piece
// shorter than a record, or an end that comes early, fails with code 100 after the whole
// records before it have been handed out.
template<typename Take>
void readKnownLength(int fd, std::uint64_t length, std::span<unsigned char> block, Take take)
{
    std::uint64_t position = 0;
    while (position < length) {
        const std::uint64_t wanted = std::min<std::uint64_t>(block.size(), length - position);
        std::size_t got = 0;
        const int err = readFully(fd, block.data(), static_cast<std::size_t>(wanted), got);
        const std::size_t whole = got / kRecordSize;
        take(block.data(), whole);
        position += whole * kRecordSize;
        if (err != 0)
            throw errnoError(err);
        if (got % kRecordSize != 0 || got < wanted)
            throw errorWithCode(kReadBeyondEnd);
    }
}

// Hands the whole records of a file that does not tell its length to take, up to its end; the
// images always start at the block's start, whose size is a multiple of a record's.
template<typename Take> void readToEnd(int fd, std::span<unsigned char> block, Take take)
{
    std::size_t carried = 0;
    bool started = false;
    for (;;) {
        std::size_t got = 0;
        const int err
            = readArriving(fd, block.data() + carried, block.size() - carried, got, started);
        const std::size_t filled = carried + got;
        const std::size_t whole = filled / kRecordSize;
        take(block.data(), whole);
        carried = filled - whole * kRecordSize;
        std::memmove(block.data(), block.data() + whole * kRecordSize, carried);
        if (err != 0)
            throw errnoError(err);
        if (filled < block.size())
            break;
    }
    if (carried != 0)
        throw errorWithCode(kReadBeyondEnd);
}

template<typename Take>
void readRecords(int fd, const struct stat& st, std::uint64_t start, std::span<unsigned char> block,
                 Take take)
{
    if (lengthKnown(st, start))
        readKnownLength(fd, static_cast<std::uint64_t>(st.st_size) - start, block, take);
    else
        readToEnd(fd, block, take);
}

// Reads the whole file in large blocks, for a list that keeps every record.
template<typename Take> void readRecords(const OpenedFile& opened, Take take)
{
    if (opened.lengthKnown()) {
        // One large page rather than hundreds of small ones to touch for the first time.
        std::vector<unsigned char, HugePageAllocator<unsigned char>> block(
            std::min<std::uint64_t>(kBlockBytes, opened.length()));
        readKnownLength(opened.file.get(), opened.length(), block, take);
    } else {
        std::vector<unsigned char> block(kStreamBlockBytes);
        readToEnd(opened.file.get(), block, take);
    }
}

// How many more records the memory can hold.
std::uint64_t recordsMemoryHolds()
{
    return availableMemory() / kRecordMemory;
}

// Hands the file images of all records, oldest first, to write, a block at a time.
void writeImages(const CommandStore& records, const ContentSink& write)
{
    std::vector<unsigned char, HugePageAllocator<unsigned char>> block(
        std::min(records.size(), kBlockRecords) * kRecordSize);
    std::size_t done = 0;
    while (done < records.size()) {
        const std::size_t n = std::min(records.size() - done, kBlockRecords);
        for (std::size_t i = 0; i < n; ++i)
            encodeRecord(records[done + i], block.data() + i * kRecordSize);
        write(block.data(), n * kRecordSize);
        done += n;
    }
}

} // namespace

bool tpumoliste::vorhanden() const
{
    try {
        const OpenedFile opened = openForReading(dateiname, LeftoverCheck::skip);
        if (opened.lengthKnown() && opened.length() % kRecordSize != 0)
            return false;
        // A pipe or device can be read only once; oeffnen reports what it holds. A file too
        // large for the memory is refused by oeffnen with its own message, without reading
        // gigabytes here first.
        if (!S_ISREG(opened.st.st_mode) || dateiname == kStandardInputName
            || (opened.lengthKnown() && opened.length() / kRecordSize > recordsMemoryHolds()))
            return true;
        readRecords(opened, [](const unsigned char*, std::size_t) {});
        return true;
    } catch (...) {
        return false;
    }
}

void tpumoliste::oeffnen()
{
    try {
        const OpenedFile opened = openForReading(dateiname);
        const std::uint64_t room = recordsMemoryHolds();
        if (opened.lengthKnown() && opened.length() / kRecordSize > room)
            throw errorWithCode(kOutOfMemory);
        std::uint64_t taken = 0;
        readRecords(opened, [this, room, &taken](const unsigned char* data, std::size_t n) {
            // A device can deliver without end; stop before the memory runs out.
            taken += n;
            if (taken > room)
                throw errorWithCode(kOutOfMemory);
            // Decoded straight into the list's own memory, a run at a time.
            const unsigned char* next = data;
            liste_.appendRuns(n, [&next](tbefehl* records, std::size_t count) {
                decodeRecords(next, count, records);
                next += count * kRecordSize;
            });
            if (n > 0)
                startsetzen();
        });
    } catch (const std::bad_alloc&) {
        throw errorWithCode(kOutOfMemory);
    }
}

void tpumoliste::speichern()
{
    startsetzen();
    const CommandStore& records = liste_;
    replaceFileContent(dateiname, std::uint64_t { records.size() } * kRecordSize,
                       [&records](const ContentSink& write) { writeImages(records, write); });
}

CommandFileReader::CommandFileReader(const std::string& path, std::size_t blockRecords)
    : blockRecords_(std::max<std::size_t>(blockRecords, 1))
{
    OpenedFile opened = openForReading(path);
    file_ = std::move(opened.file);
    st_ = opened.st;
    start_ = opened.start;
}

void CommandFileReader::read(const RecordSink& take)
{
    if (rereadable()) {
        // A second reading (a rewrite in place makes its output twice) sees the file as it is.
        if (::lseek(file_.get(), static_cast<off_t>(start_), SEEK_SET) < 0
            || ::fstat(file_.get(), &st_) != 0)
            throw errnoError(errno);
    }
    // The images are read into the records' own memory and decoded in place, so that a block
    // takes its bytes once in the cache, not twice.
    static_assert(sizeof(tbefehl) == kRecordSize);
    std::vector<tbefehl> records;
    try {
        records.resize(blockRecords_);
    } catch (const std::bad_alloc&) {
        throw errorWithCode(kOutOfMemory);
    }
    const std::span<unsigned char> block(reinterpret_cast<unsigned char*>(records.data()),
                                         records.size() * kRecordSize);
    readRecords(file_.get(), st_, start_, block,
                [&records, &take](const unsigned char* images, std::size_t n) {
                    decodeRecords(images, n, records.data());
                    if (n > 0)
                        take(records.data(), n);
                });
}
