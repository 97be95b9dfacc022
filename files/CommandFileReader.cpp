#include "files/CommandFileReader.h"

#include "commands/FileErrors.h"
#include "commands/RecordImage.h"
#include "files/RecordReading.h"

#include <algorithm>
#include <cerrno>
#include <new>
#include <span>
#include <utility>
#include <vector>

#include <unistd.h>

namespace {

template<typename Take>
void readRecords(int fd, const struct stat& st, std::uint64_t start, std::span<unsigned char> block,
                 Take take)
{
    if (lengthKnown(st, start))
        readKnownLength(fd, static_cast<std::uint64_t>(st.st_size) - start, block, take);
    else
        readToEnd(fd, block, take);
}

} // namespace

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
    // takes its bytes once in the cache, not twice. Decoding goes forward, and a record is never
    // larger than its image (where double is aligned to 4 bytes it is smaller), so record i
    // never reaches into image i + 1 before that is read.
    static_assert(sizeof(tbefehl) <= kRecordSize);
    std::vector<tbefehl> records;
    try {
        records.resize((blockRecords_ * kRecordSize + sizeof(tbefehl) - 1) / sizeof(tbefehl));
    } catch (const std::bad_alloc&) {
        throw errorWithCode(kOutOfMemory);
    }
    const std::span<unsigned char> block(reinterpret_cast<unsigned char*>(records.data()),
                                         blockRecords_ * kRecordSize);
    readRecords(file_.get(), st_, start_, block,
                [&records, &take](const unsigned char* images, std::size_t n) {
                    decodeRecords(images, n, records.data());
                    if (n > 0)
                        take(records.data(), n);
                });
}
