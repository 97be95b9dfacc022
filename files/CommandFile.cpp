// Command files: a headerless sequence of 24-byte record images, oldest command first.

#include "commands/Pumoliste_U.h"

#include "commands/FileErrors.h"
#include "files/FileReplacement.h"
#include "commands/RecordBudget.h"
#include "commands/RecordEncoding.h"
#include "commands/RecordImage.h"
#include "files/RecordReading.h"
#include "files/SaveBackup.h"
#include "files/StandardInputName.h"
#include "platform/HugePageAllocator.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace {

// Records per system call: large blocks keep a file of a million records well under a second.
constexpr std::size_t kBlockRecords = 43690; // just under 1 MiB
constexpr std::size_t kBlockBytes = kRecordSize * kBlockRecords;
// A pipe or device hands out little at a time; a smaller block serves it as well.
constexpr std::size_t kStreamBlockBytes = kRecordSize * 2730; // just under 64 KiB

// Reads the whole file in large blocks, for a list that keeps every record.
template<typename Take> void readRecords(const OpenedFile& opened, Take take)
{
    if (opened.lengthKnown()) {
        // One large page rather than hundreds of small ones to touch for the first time.
        std::vector<unsigned char, HugePageAllocator<unsigned char>> block(
            std::min<std::uint64_t>(kBlockBytes, opened.length()));
        readKnownLength(opened.file.get(), opened.length(), block, take);
    } else {
        std::vector<unsigned char> block(kStreamBlockBytes);
        readToEnd(opened.file.get(), block, take);
    }
}

// Hands the file images of all records, oldest first, to write, a block at a time.
void writeImages(const CommandStore& records, const ContentSink& write)
{
    std::vector<unsigned char, HugePageAllocator<unsigned char>> block(
        std::min(records.size(), kBlockRecords) * kRecordSize);
    std::size_t done = 0;
    while (done < records.size()) {
        const std::size_t n = std::min(records.size() - done, kBlockRecords);
        for (std::size_t i = 0; i < n; ++i)
            encodeRecord(records[done + i], block.data() + i * kRecordSize);
        write(block.data(), n * kRecordSize);
        done += n;
    }
}

// How many more records a file may bring into a list of held records: within the list's budget
// and the memory.
std::uint64_t recordsForFile(std::uint64_t held)
{
    return recordsListCanTake(held);
}

} // namespace

bool tpumoliste::vorhanden() const
{
    return vorhanden(dateiname);
}

bool tpumoliste::vorhanden(const std::string& path) const
{
    try {
        const OpenedFile opened = openForReading(path, LeftoverCheck::skip);
        if (opened.lengthKnown() && opened.length() % kRecordSize != 0)
            return false;
        // A pipe or device can be read only once; oeffnen reports what it holds. A file too
        // large for the list's budget is refused by oeffnen with its own message, without
        // reading gigabytes here first.
        if (!S_ISREG(opened.st.st_mode) || path == kStandardInputName
            || (opened.lengthKnown() && opened.length() / kRecordSize > recordsForFile(count())))
            return true;
        readRecords(opened, [](const unsigned char*, std::size_t) {});
        return true;
    } catch (...) {
        return false;
    }
}

void tpumoliste::oeffnen()
{
    oeffnen(dateiname);
}

void tpumoliste::oeffnen(const std::string& path)
{
    const std::size_t before = liste_.size();
    bool beyondBudget = false;
    try {
        // Nothing is changed, not even a leftover backup moved, before the file is known to fit.
        const OpenedFile opened = openForReading(path, LeftoverCheck::skip);
        const std::uint64_t room = recordsForFile(before);
        if (opened.lengthKnown() && opened.length() / kRecordSize > room)
            throw errorWithCode(kOutOfMemory);
        if (S_ISREG(opened.st.st_mode) && path != kStandardInputName)
            checkForLeftoverBackup(path);
        std::uint64_t taken = 0;
        readRecords(opened, [&](const unsigned char* data, std::size_t n) {
            // A device can deliver without end; stop before the budget runs out.
            taken += n;
            if (taken > room) {
                beyondBudget = true;
                throw errorWithCode(kOutOfMemory);
            }
            // Decoded straight into the list's own memory, a run at a time.
            const unsigned char* next = data;
            liste_.appendRuns(n, [&next](tbefehl* records, std::size_t count) {
                decodeRecords(next, count, records);
                next += count * kRecordSize;
            });
            if (n > 0)
                startsetzen();
        });
    } catch (const EInOutError&) {
        // Refused as a whole, as a file of that length is before its first record.
        if (beyondBudget) {
            while (liste_.size() > before)
                liste_.pop_back();
            startsetzen();
        }
        throw;
    } catch (const std::bad_alloc&) {
        throw errorWithCode(kOutOfMemory);
    }
}

void tpumoliste::speichern()
{
    startsetzen();
    const CommandStore& records = liste_;
    replaceFileContent(dateiname, std::uint64_t { records.size() } * kRecordSize,
                       [&records](const ContentSink& write) { writeImages(records, write); });
}
