#pragma once

// How command files are opened and their record images read, shared by the list's reading
// (which keeps every record) and the streamed reader (which hands each block on); for these two
// only, not for users of either.

#include "commands/Befehl.h"
#include "files/FileDescriptor.h"
#include "commands/FileErrors.h"
#include "commands/RecordImage.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>

#include <sys/stat.h>

// Reads up to size bytes; fewer only at the end of the file. Returns 0 or the error number.
int readFully(int fd, unsigned char* data, std::size_t size, std::size_t& got);

// The same for a pipe, FIFO or device, opened without blocking: it is waited for only as long
// as specialFileWait allows. An end before anything came (a FIFO that no writer has opened yet
// reads as ended) is waited past once, as a blocking open would wait for the writer; a FIFO
// whose writer came and went, even without a word, has ended by then.
int readArriving(int fd, unsigned char* data, std::size_t size, std::size_t& got, bool& started);

// The one rule by which records come back from their file images: count images from images
// into out, which may be the images' own memory (each record takes its image's place).
void decodeRecords(const unsigned char* images, std::size_t count, tbefehl* out);

// Only a regular file tells its length; a file of /proc reports 0 whatever it holds. start is
// where reading begins: standard input may be handed over partly read.
inline bool lengthKnown(const struct stat& st, std::uint64_t start)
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

// Opens a command file for reading (kStandardInputName: standard input, from where it stands).
// Unless only its format is checked, a file whose save was interrupted is refused with a
// message that says where its earlier content is.
enum class LeftoverCheck { skip, report };

OpenedFile openForReading(const std::string& path, LeftoverCheck leftover = LeftoverCheck::report);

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
