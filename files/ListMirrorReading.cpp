/*
 * Decides whether the drawing left in a mirror file can be restored, and hands its records on. The
 * companion is read first; its count is held against the file's length and the caller's limit
 * before a record is decoded. The records then pass through readLeftDrawing, the same way a
 * restoring caller gets them, while their sum is computed anew. The result starts as damaged and
 * stays so on each return that sets no other state.
 */
#include "files/ListMirrorReading.h"

#include "files/CommandFileReader.h"
#include "files/FileDescriptor.h"
#include "commands/RecordEncoding.h"
#include "commands/RecordImage.h"

#include <algorithm>
#include <array>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Ends a reading once the records wanted have been handed on.
struct EnoughRead
{
};

std::optional<ListMirrorInfo> readInfo(const std::string& path)
{
    // A symbolic link is refused, and a FIFO cannot hold up the open. The checks below ask the
    // open descriptor, so they concern the very file that is read.
    const FileDescriptor file = FileDescriptor::open(listMirrorInfoPath(path).c_str(),
                                                     O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
    struct stat st = {};
    if (!file.valid() || ::fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode)
        || st.st_uid != ::geteuid() || st.st_size != static_cast<off_t>(kListMirrorInfoSize))
        return std::nullopt;
    std::array<unsigned char, kListMirrorInfoSize> bytes {};
    std::size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n
            = ::pread(file.get(), bytes.data() + got, bytes.size() - got, static_cast<off_t>(got));
        if (n <= 0)
            return std::nullopt;
        got += static_cast<std::size_t>(n);
    }
    return decodeListMirrorInfo(bytes.data(), bytes.size());
}

std::uint64_t wholeRecords(const std::string& path)
{
    struct stat st = {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return 0;
    // A piece of a record at the end does not count: 50 bytes are 2 records of 24.
    return static_cast<std::uint64_t>(st.st_size) / kRecordSize;
}

} // namespace

LeftDrawing examineLeftDrawing(const std::string& path, std::uint64_t maxRecords)
{
    LeftDrawing left;
    const std::optional<ListMirrorInfo> info = readInfo(path);
    if (!info)
        return left;
    left.info = *info;
    // A longer file passes, since records may have been appended after the companion was last
    // written.
    if (info->count > wholeRecords(path))
        return left;
    if (info->count == 0) {
        left.state = LeftDrawing::State::empty;
        return left;
    }
    if (info->count > maxRecords) {
        left.state = LeftDrawing::State::tooLarge;
        return left;
    }
    std::uint64_t sum = 0;
    std::uint64_t index = 0;
    try {
        readLeftDrawing(path, info->count, [&](const tbefehl* records, std::size_t n) {
            std::array<unsigned char, kRecordSize> image {};
            for (std::size_t i = 0; i < n; ++i) {
                // Written by the mirror, a record reads back to the very same image; padding
                // or pen bytes of another writer do not.
                encodeRecord(records[i], image.data());
                sum += recordSumTerm(index++, image.data());
            }
        });
    } catch (const std::exception&) {
        return left;
    }
    // A reading that ends early without an exception leaves index short of count.
    if (index == info->count && sum == info->sum)
        left.state = LeftDrawing::State::restorable;
    return left;
}

void readLeftDrawing(const std::string& path, std::uint64_t count, const RecordSink& take)
{
    if (count == 0)
        return;
    CommandFileReader reader(path);
    std::uint64_t handed = 0;
    try {
        reader.read([&](const tbefehl* records, std::size_t n) {
            // The last block is cut to what is still missing: with a count of 10 and blocks of 4,
            // take gets 4, 4 and 2.
            const std::size_t wanted
                = static_cast<std::size_t>(std::min<std::uint64_t>(n, count - handed));
            take(records, wanted);
            handed += wanted;
            // Throwing ends the reader's loop from inside its callback; errors of the reader or of
            // take pass through to the caller.
            if (handed == count)
                throw EnoughRead {};
        });
    } catch (const EnoughRead&) {
    }
}
