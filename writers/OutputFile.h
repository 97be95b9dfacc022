#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>

// Writes an output file whole or not at all: a failure leaves no partial file and an older
// file of that name as it was. Returns the reason of a failure, empty on success.
std::string writeOutputFile(const std::string& path, std::string_view content);

// Writes what write streams, whole or not at all like writeOutputFile, without holding it in
// memory. write runs once, straight into the new file; only an old file that has to be
// rewritten in place (see replaceFileContent) makes it run once more beforehand, so it must give
// the same bytes every time.
std::string writeStreamedOutputFile(const std::string& path,
                                    const std::function<void(std::ostream&)>& write);

// The same when the size is known beforehand: write runs once and must give exactly size
// bytes.
std::string writeStreamedOutputFile(const std::string& path, std::uint64_t size,
                                    const std::function<void(std::ostream&)>& write);

// Why writing a pair of files failed: the file it concerns and the reason, which goes on to say
// what is true of the other file where that does not hold its old content.
struct PairFailure
{
    std::string path;
    std::string reason; // empty when both files were written
};

// Writes two files as one (an OBJ and its material file, see replaceFilePair): both new or, on
// a failure, both as they were, unless the reason says otherwise. writeSecond streams after
// writeFirst and may use what it found; either may run more than once and must give the same
// bytes each time.
PairFailure writeOutputFilePair(const std::string& first,
                                const std::function<void(std::ostream&)>& writeFirst,
                                const std::string& second,
                                const std::function<void(std::ostream&)>& writeSecond);

// Writes what write streams straight to standard output, which takes every byte as it comes (a
// pipe, a terminal, a file opened by the shell); returns the reason of a failure, empty on
// success.
std::string writeStandardOutput(const std::function<void(std::ostream&)>& write);
