#include "commands/ListMirror.h"

#include "commands/DrawingFolder.h"
#include "commands/RecordEncoding.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include <unistd.h>

namespace {

// Records encoded per write when a whole file is appended at once (just under 1 MiB).
constexpr std::size_t kBlockRecords = 43690;

bool writeAt(int fd, const unsigned char* data, std::size_t size, off_t at)
{
    while (size > 0) {
        const ssize_t n = ::pwrite(fd, data, size, at);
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
    if (list.size() >= count_ && !lastMatches(list)) {
        // Changed other than at its end: the file starts over.
        if (!cutTo(0))
            return;
    }
    if (list.size() < count_) {
        if (cutTo(list.size()))
            rememberLast(list);
        return;
    }
    if (list.size() > count_ && !failed_)
        append(list, count_, list.size());
}

void ListMirror::leave()
{
    if (file_.valid() && count_ == 0)
        ::unlink(path_.c_str());
    // Closing gives up the lock: the file now belongs to no running window.
    static_cast<void>(file_.close());
    folder_.clear();
    count_ = 0;
}

bool ListMirror::makeFile()
{
    const DrawingFolder folder(folder_);
    if (!folder.make()) {
        fail();
        return false;
    }
    std::optional<LockedFile> made = folder.createLocked();
    if (!made) {
        fail();
        return false;
    }
    file_ = std::move(made->file);
    path_ = std::move(made->path);
    return true;
}

void ListMirror::append(const CommandStore& list, std::size_t first, std::size_t last)
{
    if (!file_.valid() && !makeFile())
        return;
    std::vector<unsigned char> images(std::min(last - first, kBlockRecords) * kRecordSize);
    std::size_t filled = 0;
    std::size_t at = first;
    bool written = true;
    const auto flush = [&] {
        written
            = written && writeAt(file_.get(), images.data(), filled * kRecordSize, offsetOf(at));
        at += filled;
        filled = 0;
    };
    list.forEachBlockIn(first, last, [&](const tbefehl* records, std::size_t n) {
        for (std::size_t i = 0; i < n && written; ++i) {
            encodeRecord(records[i], images.data() + filled * kRecordSize);
            if (++filled * kRecordSize == images.size())
                flush();
        }
    });
    if (filled > 0)
        flush();
    if (!written) {
        // What was written of the new records goes again, so the file stays the list's start.
        cutTo(count_);
        fail();
        return;
    }
    count_ = last;
    rememberLast(list);
}

bool ListMirror::cutTo(std::size_t n)
{
    if (!file_.valid()) {
        count_ = 0;
        return true;
    }
    int result;
    do {
        result = ::ftruncate(file_.get(), offsetOf(n));
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        // The file would hold commands the list no longer has: it is no drawing of this window.
        ::unlink(path_.c_str());
        static_cast<void>(file_.close());
        folder_.clear();
        failed_ = true;
        count_ = 0;
        return false;
    }
    count_ = n;
    return true;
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

void ListMirror::fail()
{
    failed_ = true;
}
