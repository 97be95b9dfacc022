#pragma once

#include "commands/CommandStore.h"
#include "commands/FileDescriptor.h"
#include "commands/RecordImage.h"

#include <array>
#include <cstddef>
#include <string>

// A copy of one window's command list in a command file of its own, kept while the window runs
// so that a crash loses nothing. Invariants:
// - the file holds the first count() records of the list, as a plain command file, and nothing
//   else: appending writes only the new records behind them, taking back and clearing cut the
//   file (ftruncate), so a command costs the same at a million commands as at one;
// - while the mirror lives its file is locked (flock), which tells other windows that it is not
//   theirs to restore or remove;
// - a failing write never reaches the caller: the mirror stops growing and goes on only cutting,
//   so the file stays a beginning of the list; where even cutting fails the file is removed.
// The file is made at the first record, so a window that draws nothing leaves nothing behind.
class ListMirror
{
public:
    // A mirror that keeps nothing.
    ListMirror() = default;
    // A mirror whose file goes into folder, made (0700) when the first record is to be kept.
    explicit ListMirror(std::string folder);
    ListMirror(ListMirror&&) noexcept = default;
    ListMirror& operator=(ListMirror&&) noexcept = default;

    // Makes the file hold the list's records. Between two calls the list changes only at its
    // end: commands appended, taken back, or all removed; should its last kept record differ all
    // the same, the file is written anew.
    void follow(const CommandStore& list);

    // Leaves the file for a later start to restore and unlocks it; an empty file is removed.
    // The mirror keeps nothing afterwards.
    void leave();

    // Records in the file.
    std::size_t count() const { return count_; }
    // The file's full name, empty before the first record.
    const std::string& path() const { return path_; }
    // Whether the mirror still keeps every record (false after a failure or without a folder).
    bool keeping() const { return !folder_.empty() && !failed_; }

private:
    bool makeFile();
    void append(const CommandStore& list, std::size_t first, std::size_t last);
    bool cutTo(std::size_t n);
    void rememberLast(const CommandStore& list);
    bool lastMatches(const CommandStore& list) const;
    void fail();

    std::string folder_;
    std::string path_;
    FileDescriptor file_;
    std::size_t count_ = 0;
    // The image of record count_ - 1, to notice a list that changed other than at its end.
    std::array<unsigned char, kRecordSize> last_ {};
    bool failed_ = false;
};
