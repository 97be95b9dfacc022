// Reading files that are not plain files of a sensible size: huge files, files larger than the
// memory, pipes and FIFOs, files that shrink while they are read.

#include "files/DeviceReadWait.h"
#include "files/EarlierContentNotices.h"
#include "commands/Pumoliste_U.h"
#include "tests/support/FileTestSupport.h"
#include "tests/support/PipeWriter.h"
#include "tests/support/TempDirTest.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr tbefehl kA { 1, 10, clRed, true };
constexpr tbefehl kB { 4, 45, clLime, false };
constexpr tbefehl kC { 7, -30, clNavy, true };

const Bytes& threeRecords()
{
    static const Bytes bytes = concat({ recordImage(kA), recordImage(kB), recordImage(kC) });
    return bytes;
}

bool makeSparseFile(const std::string& path, std::uint64_t length)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    const bool done = ::ftruncate(fd, static_cast<off_t>(length)) == 0;
    return ::close(fd) == 0 && done;
}

// All the memory and swap the machine has, from the kernel's own figures.
std::uint64_t machineMemory()
{
    std::uint64_t total = 0;
    std::FILE* info = std::fopen("/proc/meminfo", "r");
    if (!info)
        return 0;
    char line[256];
    while (std::fgets(line, sizeof line, info)) {
        unsigned long long kib = 0;
        if (std::sscanf(line, "MemTotal: %llu kB", &kib) == 1
            || std::sscanf(line, "SwapTotal: %llu kB", &kib) == 1)
            total += kib * 1024;
    }
    std::fclose(info);
    return total;
}

struct Outcome
{
    bool vorhanden = false;
    int code = 0; // 0: oeffnen succeeded
    std::string message;
    std::size_t count = 0;
};

Outcome readFile(const std::string& path, std::size_t recordsBefore = 0)
{
    tpumoliste liste;
    for (std::size_t i = 0; i < recordsBefore; ++i)
        liste.anfuegen(kA);
    liste.dateiname = path;
    Outcome outcome;
    outcome.vorhanden = liste.vorhanden();
    try {
        liste.oeffnen();
    } catch (const EInOutError& e) {
        outcome.code = e.ErrorCode;
        outcome.message = e.what();
    }
    outcome.count = liste.count();
    return outcome;
}

using CommandFileReading = TempDirTest;

TEST_F(CommandFileReading, AHugeFileOfTheWrongLengthIsRefusedByItsLength)
{
    // 20 GiB and one byte, sparse. Reading it through costs far more than the processor time
    // the child is given, so the child only finishes when the length alone decides.
    const std::string path = dir.file("huge.pmo");
    ASSERT_TRUE(makeSparseFile(path, (std::uint64_t { 20 } << 30) + 1));
    const int status = runInChild([&] {
        const rlimit limit { 2, 2 };
        if (::setrlimit(RLIMIT_CPU, &limit) != 0)
            return childFailure(1, "setrlimit");
        tpumoliste liste;
        liste.dateiname = path;
        return liste.vorhanden() ? childFailure(2, "vorhanden") : 0;
    });
    EXPECT_EQ(0, status);
}

TEST_F(CommandFileReading, AFileLargerThanTheMemoryIsRefusedBeforeReading)
{
    const std::uint64_t memory = machineMemory();
    ASSERT_GT(memory, 0u);
    // Every byte of memory and swap and a gigabyte more, in whole records.
    const std::uint64_t records = (memory + (std::uint64_t { 1 } << 30)) / 24 + 1;
    const std::string path = dir.file("larger.pmo");
    if (!makeSparseFile(path, records * 24))
        GTEST_SKIP() << "the file system holds no file of " << records * 24 << " bytes";

    const Outcome outcome = readFile(path, 3);
    EXPECT_TRUE(outcome.vorhanden);
    EXPECT_EQ(203, outcome.code);
    EXPECT_EQ("Zu wenig Arbeitsspeicher", outcome.message);
    EXPECT_EQ(3u, outcome.count);
}

// Whatever the machine has, a list takes at most 256 MiB of records from files: 11,184,810 of 24
// bytes. A file one record beyond is refused before anything is read, and nothing changes: not
// the list, nor the backup of an interrupted save beside the file, which an opening that reads
// the file sets aside.
TEST_F(CommandFileReading, AFileBeyondTheListsBudgetIsRefusedAndChangesNothing)
{
    const std::string path = dir.file("big.pmo");
    const std::string backup = dir.file(".big.pmo.zozazurozi-sicherung");
    for (const std::uint64_t held : { 0, 3 }) {
        SCOPED_TRACE(std::to_string(held) + " commands in the list");
        ASSERT_TRUE(makeSparseFile(path, (std::uint64_t { 11184810 } - held + 1) * 24));
        ASSERT_TRUE(writeBytes(backup, recordImage(1, 5, clRed, 1)));
        const Outcome outcome = readFile(path, held);
        EXPECT_TRUE(outcome.vorhanden);
        EXPECT_EQ(203, outcome.code);
        EXPECT_EQ("Zu wenig Arbeitsspeicher", outcome.message);
        EXPECT_EQ(held, outcome.count);
        EXPECT_EQ(recordImage(1, 5, clRed, 1), readBytes(backup));
        EXPECT_EQ((std::set<std::string> { "big.pmo", ".big.pmo.zozazurozi-sicherung" }),
                  folderEntries(dir.path()));
        EXPECT_TRUE(takeEarlierContentNotices().empty());
    }
}

TEST_F(CommandFileReading, AFileBeyondTheAddressSpaceLimitIsRefusedBeforeReading)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer reserves more address space than any limit allows";
#endif
    // 64 MiB of records under a limit that leaves 16 MiB to spare.
    const std::string path = dir.file("big.pmo");
    ASSERT_TRUE(makeSparseFile(path, std::uint64_t { 24 } << 22));
    const int status = runInChild([&] {
        std::FILE* statm = std::fopen("/proc/self/statm", "r");
        unsigned long long pages = 0;
        if (!statm || std::fscanf(statm, "%llu", &pages) != 1)
            return childFailure(1, "statm");
        std::fclose(statm);
        const rlim_t size = pages * static_cast<rlim_t>(::getpagesize()) + (16u << 20);
        const rlimit limit { size, size };
        if (::setrlimit(RLIMIT_AS, &limit) != 0)
            return childFailure(2, "setrlimit");
        const Outcome outcome = readFile(path);
        if (!outcome.vorhanden)
            return childFailure(3, "vorhanden");
        if (outcome.code != 203 || outcome.message != "Zu wenig Arbeitsspeicher")
            return childFailure(4, outcome.message);
        if (outcome.count != 0)
            return childFailure(5, "records appended: " + std::to_string(outcome.count));
        return 0;
    });
    EXPECT_EQ(0, status);
}

TEST_F(CommandFileReading, APipeIsReadToItsEnd)
{
    struct Case
    {
        const char* name;
        Bytes content;
        std::size_t appended;
        int code;
    };
    // More than one block of the reader, so that records cross the borders of its reads.
    Bytes many;
    for (int i = 0; i < 10000; ++i) {
        const Bytes one = recordImage(static_cast<std::uint8_t>(1 + i % 8), i, clRed, 1);
        many.insert(many.end(), one.begin(), one.end());
    }
    const std::vector<Case> cases = {
        { "three records", threeRecords(), 3, 0 },
        { "ten thousand records", many, 10000, 0 },
        { "a short last record", concat({ threeRecords(), Bytes(5, 0x01) }), 3, 100 },
        { "nothing", Bytes {}, 0, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PipeWriter pipe(c.content);
        ASSERT_TRUE(pipe.valid());
        tpumoliste liste;
        liste.dateiname = pipe.path();
        // What a pipe holds cannot be looked at without taking it away from oeffnen.
        EXPECT_TRUE(liste.vorhanden());
        try {
            liste.oeffnen();
            EXPECT_EQ(0, c.code);
        } catch (const EInOutError& e) {
            EXPECT_EQ(c.code, e.ErrorCode);
            EXPECT_STREQ("Versuch hinter dem Dateiende zu lesen", e.what());
        }
        ASSERT_EQ(c.appended, liste.count());
        if (c.appended == 3) {
            EXPECT_EQ(kB.wert, liste.record(1).wert);
            EXPECT_EQ(kC.farbe, liste.record(2).farbe);
        }
        if (c.appended == 10000) {
            EXPECT_EQ(9999.0, liste.record(9999).wert);
            EXPECT_EQ(5u, liste.record(4100).befehl);
        }
    }
}

TEST_F(CommandFileReading, AFifoIsReadToItsEnd)
{
    const std::string path = dir.file("fifo.pmo");
    ASSERT_EQ(0, ::mkfifo(path.c_str(), 0600));
    tpumoliste liste;
    liste.dateiname = path;
    EXPECT_TRUE(liste.vorhanden());
    // The test holds a reader from before the writer starts until the end, so that the writer's
    // open never waits and its write never meets a FIFO without readers; waiting for the writer
    // to finish leaves the whole content in the pipe, and nothing here can block.
    const int reader = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    std::fflush(nullptr);
    const pid_t writer = ::fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
        const Bytes& content = threeRecords();
        const bool done = fd >= 0
            && ::write(fd, content.data(), content.size()) == static_cast<ssize_t>(content.size());
        ::_exit(done ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(writer, ::waitpid(writer, &status, 0));
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    liste.dateiname = "/proc/self/fd/" + std::to_string(reader);
    EXPECT_NO_THROW(liste.oeffnen());
    ::close(reader);
    EXPECT_EQ(3u, liste.count());
}

// The window must never freeze on a special file: a FIFO that no one writes into fails after
// the wait the window allows, instead of blocking or reading as an empty drawing.
TEST_F(CommandFileReading, AFifoWithoutWriterIsGivenUpAfterAWhile)
{
    const std::string path = dir.file("silent.pmo");
    ASSERT_EQ(0, ::mkfifo(path.c_str(), 0600));
    const int before = specialFileWait();
    setSpecialFileWait(100);
    tpumoliste liste;
    liste.dateiname = path;
    try {
        liste.oeffnen();
        ADD_FAILURE() << "a FIFO without writer read as a drawing of " << liste.count();
    } catch (const EInOutError& e) {
        EXPECT_EQ(ETIMEDOUT, e.ErrorCode) << e.what();
    }
    setSpecialFileWait(before);
    EXPECT_EQ(kWindowSpecialFileWait, before);
}

} // namespace
