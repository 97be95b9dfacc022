#pragma once

#include "files/FileDescriptor.h"
#include "commands/RecordPieces.h"
#include "files/StandardInputName.h"

#include <cstddef>
#include <cstdint>
#include <string>

#include <sys/stat.h>

// Records per block of a streamed read (192 KiB): a block stays in the processor's cache
// beside the picture while it is decoded and drawn, and is still large enough that the system
// calls cost little. Blocks of 96 to 384 KiB read a million records fastest here, smaller ones
// pay for their calls, larger ones for leaving the cache.
inline constexpr std::size_t kStreamedBlockRecords = 8192;

// A command file read front to back without keeping its records, for drawings that need each
// record once: every block's whole records are decoded into one small array, reused for the
// next block, and handed on. Throws EInOutError with the codes of tpumoliste::oeffnen.
class CommandFileReader
{
public:
    // Opens the file; fails as oeffnen does for a missing or unreadable file or a folder.
    explicit CommandFileReader(const std::string& path,
                               std::size_t blockRecords = kStreamedBlockRecords);

    // A regular file can be read again from its start (standard input from where it stood when
    // opened); a pipe or device cannot.
    bool rereadable() const { return S_ISREG(st_.st_mode); }

    // Hands every whole record to take, from the start of a regular file, from wherever it
    // stands for a pipe or device. A file whose length is no multiple of a record's, or that
    // ends early, fails with code 100 after its whole records have been handed out.
    void read(const RecordSink& take);

private:
    FileDescriptor file_;
    struct stat st_ = {};
    std::uint64_t start_ = 0;
    std::size_t blockRecords_;
};
