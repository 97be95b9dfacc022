#include "files/ListMirror.h"

#include "files/DrawingFolder.h"
#include "commands/RecordEncoding.h"
#include "files/SystemCalls.h"

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <vector>

#include <fcntl.h>

namespace {

// Records encoded per write when a whole file is appended at once (just under 1 MiB); the
// companion follows after each of them.
constexpr std::size_t kBlockRecords = 43690;

// 0, or the error number of the failed write.
int writeAt(int fd, const unsigned char* data, std::size_t size, off_t at)
{
    while (size > 0) {
        const ssize_t n = systemCalls().pwrite(fd, data, size, at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        if (n == 0)
            return ENOSPC;
        data += n;
        size -= static_cast<std::size_t>(n);
        at += n;
    }
    return 0;
}

bool readAt(int fd, unsigned char* data, std::size_t size, off_t at)
{
    while (size > 0) {
        const ssize_t n = systemCalls().pread(fd, data, size, at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<std::size_t>(n);
        at += n;
    }
    return true;
}

off_t offsetOf(std::size_t records)
{
    return static_cast<off_t>(records * kRecordSize);
}

} // namespace

ListMirror::ListMirror(std::string folder)
    : folder_(std::move(folder))
{
}

void ListMirror::follow(const CommandStore& list)
{
    if (folder_.empty())
        return;
    if (cleared_) {
        if (list.size() == 0)
            return;
        // The first command after clearing: what was cleared goes, the new drawing starts.
        cleared_ = false;
        if (!cutTo(0))
            return;
    }
    if (list.size() >= count_ && !lastMatches(list)) {
        // Changed other than at its end: the file starts over.
        if (!cutTo(0))
            return;
    }
    if (list.size() < count_) {
        total_ = list.size();
        if (cutTo(list.size()))
            rememberLast(list);
        return;
    }
    if (list.size() > count_ && failure_ == 0) {
        append(list, count_, list.size());
        return;
    }
    if (total_ != list.size()) {
        // Not kept any more: the companion still tells how many commands there were.
        total_ = list.size();
        writeInfo();
    }
}

void ListMirror::followClearing(const CommandStore& list)
{
    if (folder_.empty() || list.size() != 0 || count_ == 0 || cleared_) {
        follow(list);
        return;
    }
    cleared_ = true;
    writeInfo();
}

void ListMirror::takeBackCleared()
{
    if (!cleared_)
        return;
    cleared_ = false;
    total_ = count_;
    writeInfo();
}

void ListMirror::leave()
{
    if (file_.valid() && count_ == 0)
        removeFiles();
    // Closing gives up the lock: the file now belongs to no running window.
    static_cast<void>(file_.close());
    static_cast<void>(infoFile_.close());
    folder_.clear();
    count_ = 0;
    cleared_ = false;
}

bool ListMirror::makeFile()
{
    const DrawingFolder folder(folder_);
    if (!folder.make()) {
        fail(errno != 0 ? errno : ENOTDIR);
        return false;
    }
    std::optional<LockedFile> made = folder.createLocked();
    if (!made) {
        fail(errno != 0 ? errno : EIO);
        return false;
    }
    file_ = std::move(made->file);
    path_ = std::move(made->path);
    infoFile_ = FileDescriptor::open(listMirrorInfoPath(path_).c_str(),
                                     O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
    if (!infoFile_.valid()) {
        const int error = errno;
        removeFiles();
        fail(error);
        return false;
    }
    sum_ = 0;
    total_ = 0;
    count_ = 0;
    writeInfo();
    if (failure_ != 0) {
        removeFiles();
        return false;
    }
    return true;
}

void ListMirror::append(const CommandStore& list, std::size_t first, std::size_t last)
{
    if (!file_.valid() && !makeFile())
        return;
    // Told first, so that a start after a crash in the middle knows how many there were to be.
    total_ = last;
    writeInfo();
    std::vector<unsigned char> images(std::min(last - first, kBlockRecords) * kRecordSize);
    std::size_t filled = 0;
    std::size_t at = first;
    std::uint64_t sum = sum_;
    int error = failure_;
    const auto flush = [&] {
        if (error == 0)
            error = writeAt(file_.get(), images.data(), filled * kRecordSize, offsetOf(at));
        if (error == 0) {
            at += filled;
            count_ = at;
            sum_ = sum;
            if (at < last)
                writeInfo();
        }
        filled = 0;
    };
    list.forEachBlockIn(first, last, [&](const tbefehl* records, std::size_t n) {
        for (std::size_t i = 0; i < n && error == 0; ++i) {
            unsigned char* image = images.data() + filled * kRecordSize;
            encodeRecord(records[i], image);
            sum += recordSumTerm(first + (at - first) + filled, image);
            if (++filled * kRecordSize == images.size())
                flush();
        }
    });
    if (filled > 0)
        flush();
    if (error != 0) {
        // The records written whole stay, the companion vouches for them; a torn rest goes.
        fail(error);
        rememberLast(list);
        static_cast<void>(cutTo(count_));
        return;
    }
    rememberLast(list);
    writeInfo();
}

bool ListMirror::cutTo(std::size_t n)
{
    if (!file_.valid()) {
        count_ = 0;
        sum_ = 0;
        return true;
    }
    // The records that go leave the sum; they are read back from the file for it.
    std::uint64_t sum = n == 0 ? 0 : sum_;
    bool known = true;
    std::array<unsigned char, kRecordSize> image {};
    for (std::size_t i = n; n > 0 && i < count_ && known; ++i) {
        known = readAt(file_.get(), image.data(), image.size(), offsetOf(i));
        sum -= recordSumTerm(i, image.data());
    }
    int result = -1;
    if (known) {
        // The companion first: it never vouches for a record the file is about to lose.
        const std::size_t before = count_;
        count_ = std::min(count_, n);
        sum_ = sum;
        writeInfo();
        count_ = before;
        do {
            result = systemCalls().ftruncate(file_.get(), offsetOf(n));
        } while (result != 0 && errno == EINTR);
    }
    if (result != 0) {
        // The file would hold commands the list no longer has: it is no drawing of this window.
        fail(known ? errno : EIO);
        removeFiles();
        static_cast<void>(file_.close());
        static_cast<void>(infoFile_.close());
        folder_.clear();
        count_ = 0;
        sum_ = 0;
        cleared_ = false;
        return false;
    }
    count_ = n;
    sum_ = sum;
    return true;
}

void ListMirror::writeInfo()
{
    if (!infoFile_.valid())
        return;
    ListMirrorInfo info;
    info.count = count_;
    info.total = std::max<std::uint64_t>(total_, count_);
    info.sum = sum_;
    info.changed = static_cast<std::int64_t>(std::time(nullptr));
    info.cleared = cleared_;
    const auto bytes = encodeListMirrorInfo(info);
    // Rewritten in place: it needs no new room on a full disk.
    if (const int error = writeAt(infoFile_.get(), bytes.data(), bytes.size(), 0); error != 0)
        fail(error);
}

void ListMirror::removeFiles()
{
    static_cast<void>(systemCalls().unlink(listMirrorInfoPath(path_).c_str()));
    static_cast<void>(systemCalls().unlink(path_.c_str()));
}

void ListMirror::rememberLast(const CommandStore& list)
{
    if (count_ > 0)
        encodeRecord(list[count_ - 1], last_.data());
}

bool ListMirror::lastMatches(const CommandStore& list) const
{
    if (count_ == 0)
        return true;
    std::array<unsigned char, kRecordSize> image {};
    encodeRecord(list[count_ - 1], image.data());
    return image == last_;
}

void ListMirror::fail(int error)
{
    if (failure_ == 0)
        failure_ = error != 0 ? error : EIO;
}
