// Arbitrary bytes as a command file: checking, reading, replaying under a rotated view, drawing
// the glyph and formatting the table must never crash, whatever the records hold.
#include "commands/EInOutError.h"
#include "commands/Pumoliste_U.h"
#include "commands/RecordImage.h"
#include "commands/Redraw.h"
#include "commands/TableRow.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

// Keeps one run short; a longer file only repeats what these records already exercise.
constexpr std::size_t kMaxFileBytes = kRecordSize * 400;

struct FileCloser
{
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// One scratch file per process, removed at exit.
class ScratchFile
{
public:
    ScratchFile()
    {
        char pattern[] = "/tmp/fuzz_command_file_XXXXXX";
        const int fd = ::mkstemp(pattern);
        if (fd < 0) {
            std::perror("mkstemp");
            std::abort();
        }
        ::close(fd);
        path_ = pattern;
    }
    ~ScratchFile() { std::remove(path_.c_str()); }
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    void write(const std::uint8_t* data, std::size_t size) const
    {
        const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path_.c_str(), "wb"));
        if (!file || std::fwrite(data, 1, size, file.get()) != size) {
            std::perror("scratch file");
            std::abort();
        }
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// An angle of -180 to 178.6 degrees from one byte.
double angleFromByte(std::uint8_t b)
{
    return (static_cast<int>(b) - 128) * (360.0 / 256.0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > kMaxFileBytes) {
        return 0;
    }
    static const ScratchFile scratch;
    scratch.write(data, size);

    tpumoliste liste;
    liste.dateiname = scratch.path();
    if (liste.vorhanden()) {
        try {
            liste.oeffnen();
        } catch (const EInOutError&) {
            // a file that fails while being read is reported, not a fault
        }
    }

    setUpPicture(liste, kPictureWidth, kPictureHeight, clBlack, clWhite);
    tpumo ansicht;
    redraw(ansicht, liste, size > 0 ? angleFromByte(data[0]) : 0,
           size > 1 ? angleFromByte(data[1]) : 0, size > 2 ? angleFromByte(data[2]) : 0);

    // The table's full pass over the list: oldest first until the cursor is back at the start.
    if (liste.belegt()) {
        liste.startsetzen();
        std::size_t r = 1;
        do {
            tbefehl b {};
            liste.ausgeben(b);
            const TableRow row = tableRow(r++, b, ',');
            if (row.nummer.size() < 4 || row.befehl.empty() || row.farbe.empty()) {
                std::abort();
            }
        } while (!liste.startpos());
        if (r != liste.count() + 1) {
            std::abort();
        }
    }
    return 0;
}
