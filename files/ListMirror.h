#pragma once

#include "commands/CommandStore.h"
#include "files/FileDescriptor.h"
#include "files/ListMirrorInfo.h"
#include "commands/RecordImage.h"

#include <array>
#include <cstddef>
#include <string>

// A copy of one window's command list in a command file of its own, kept while the window runs
// so that a crash loses nothing. Invariants:
// - the file starts with the first count() records of the list, as a plain command file;
//   appending writes only the new records behind them, taking back cuts the file (ftruncate),
//   so a command costs the same at a million commands as at one;
// - a companion file (ListMirrorInfo) says how many records of the file belong to the drawing,
//   with their sum, and how many commands the list held: it is written after new records and
//   before a cut, so that whatever ends the program, it never vouches for a record that is not
//   the list's; a large append updates it block by block;
// - clearing the list keeps the file as it was, marked cleared: what was cleared stays the last
//   drawing until the next command, which starts the file over;
// - while the mirror lives its file is locked (flock), which tells other windows that it is not
//   theirs to restore or remove;
// - a failing write never reaches the caller: the mirror stops growing (keeping() turns false,
//   failure() tells why) and goes on only cutting and counting the list; where even cutting
//   fails the files are removed.
// The files are made at the first record, so a window that draws nothing leaves nothing behind.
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
    // Follows a list that "Alles löschen" has just emptied: the file keeps what it held, for
    // "Letzte Zeichnung wiederherstellen", until the list has a record again.
    void followClearing(const CommandStore& list);

    // Leaves the file for a later start to restore and unlocks it; a file that holds nothing is
    // removed. The mirror keeps nothing afterwards.
    void leave();

    // Records of the drawing in the file.
    std::size_t count() const { return count_; }
    // The file's full name, empty before the first record.
    const std::string& path() const { return path_; }
    // Whether the mirror still keeps every record (false after a failure or without a folder).
    bool keeping() const { return !folder_.empty() && failure_ == 0; }
    // The error number of the first failure, 0 while none happened.
    int failure() const { return failure_; }
    // Whether the file holds a drawing that "Alles löschen" cleared from the empty list.
    bool holdsCleared() const { return cleared_ && count_ > 0; }
    // The list holds the cleared records again, read from the file: they are its drawing now.
    void takeBackCleared();

private:
    bool makeFile();
    void append(const CommandStore& list, std::size_t first, std::size_t last);
    bool cutTo(std::size_t n);
    void writeInfo();
    void removeFiles();
    void rememberLast(const CommandStore& list);
    bool lastMatches(const CommandStore& list) const;
    void fail(int error);

    std::string folder_;
    std::string path_;
    FileDescriptor file_;
    FileDescriptor infoFile_;
    std::size_t count_ = 0;
    // What the companion says, as last written.
    std::uint64_t sum_ = 0;
    std::uint64_t total_ = 0;
    bool cleared_ = false;
    // The image of record count_ - 1, to notice a list that changed other than at its end.
    std::array<unsigned char, kRecordSize> last_ {};
    int failure_ = 0;
};
