#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

// Receives the next piece of a file's new content.
using ContentSink = std::function<void(const unsigned char* data, std::size_t size)>;
// Hands the whole new content, in order, to the sink.
using ContentSource = std::function<void(const ContentSink& write)>;

// Gives the file at path the new content of exactly size bytes, such that no failure and no
// crash loses the old content or leaves a partly written file: the content goes into a new file
// that is synced and then replaces the old one in one step. Where the old file cannot be
// replaced (a folder that forbids new files or renaming, an owner, group, permission bits or
// extended attributes that a new file cannot be given, more than one hard link, a bind-mounted
// file), it is rewritten in place, after its old content has been copied into a synced backup
// (see SaveBackup) that any failure restores it from. A new file keeps the old one's owner,
// group, permission bits and extended attributes (ACLs among them); set-user-ID and
// set-group-ID go in both ways. Symbolic links are followed only where the kernel would follow
// them; the file found is used by descriptor and checked to be the one found. Devices and pipes
// are written to directly. Success is reported only once the new content is synced. Before
// anything, the temporaries that killed saves of the file left are removed (see SaveTemporaries)
// and a backup that an interrupted save left is set aside and noted (see checkForLeftoverBackup).
// Throws EInOutError; one whose old content stayed in the backup names the backup.
void replaceFileContent(const std::string& path, std::uint64_t size, const ContentSource& source);

// The same for content whose size is not known beforehand: the source runs once and its bytes go
// straight into the new file. Only where the old file has to be rewritten in place does the
// source run once more before that, to count its bytes, so that every check still comes before
// the old content is touched; it must then give the same bytes both times.
void replaceFileContent(const std::string& path, const ContentSource& source);

// Called when the complete new content waits to take the old file's place; tests end the
// process there to see that nothing is left behind.
inline void (*beforeReplacingHook)() = nullptr;

// Gives two files their new content as one, as an OBJ and its material file: both new files are
// written and synced under temporary names first, then put in place one after the other; when
// the second cannot be put in place, the first gets its old content back (its old file was
// kept under its backup name for that). A failure leaves both files old, or throws a
// PairReplacementError whose message says what is true of the first. The second's source runs
// after the first's, and may depend on what it did; either may run more than once and must give
// the same bytes each time.
void replaceFilePair(const std::string& first, const ContentSource& firstSource,
                     const std::string& second, const ContentSource& secondSource);
