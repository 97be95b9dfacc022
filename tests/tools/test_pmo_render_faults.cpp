// Runs the built programs as another program or a shell would: under a file-size limit, with
// standard input from a pipe, standard output full or closed, as a user who may not read the
// input, with outputs that would overwrite each other or an input, with hostile file names.

#include "commands/Befehl.h"
#include "tests/support/FileTestSupport.h"
#include "tests/support/TempDir.h"
#include "tests/support/TextComparison.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The child switches to these by number, so nothing has to be looked up in the user database
// between fork and exec.
constexpr uid_t kNobody = 65534;
constexpr gid_t kNogroup = 65534;

// pipe: read by the test after the program ended (outputs here fit in a pipe's 64 KiB);
// brokenPipe: a pipe whose reader is gone before the program starts.
enum class Stdout { file, full, closed, pipe, brokenPipe };

struct Launch
{
    std::vector<std::string> args;
    std::string stdinFile; // empty: /dev/null
    bool stdinFromPipe = false; // stdinFile's content through a pipe instead of the file itself
    bool stdinClosed = false;
    off_t stdinOffset = 0; // where standard input stands when the program starts
    Stdout out = Stdout::file;
    std::optional<rlim_t> fileSizeLimit;
    std::optional<rlim_t> cpuSeconds;
    std::optional<rlim_t> addressSpace;
    bool asNobody = false;
    std::string workingFolder; // empty: the test's own
    std::vector<std::pair<std::string, std::string>> environment; // set beside the test's own
};

struct Result
{
    // Exit statuses end at 255, so the two ranges cannot meet: a program killed by signal 9 gives
    // 1009. A status from 120 to 127 usually means that startProgram() gave up, each number naming
    // its step. It stays -1 if a pipe could not be made.
    int status = -1; // exit status, or 1000 + the signal that ended the program
    std::string out;
    std::string err;
};

// A file that cannot be opened gives an empty string, the same as an empty file, so callers that
// must tell the two apart use readBytes() instead.
std::string fileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// In the child: sets up the descriptors and limits, then runs the program.
[[noreturn]] void startProgram(const std::string& program, const Launch& launch, int stdinFd,
                               const std::string& outPath, const std::string& errPath, int outPipe)
{
    const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (err < 0 || ::dup2(err, 2) < 0 || ::dup2(stdinFd, 0) < 0)
        ::_exit(120);
    if (launch.stdinOffset != 0 && ::lseek(0, launch.stdinOffset, SEEK_SET) != launch.stdinOffset)
        ::_exit(125);
    if (launch.stdinClosed)
        ::close(0);
    if (launch.out == Stdout::closed) {
        ::close(1);
    } else if (launch.out == Stdout::pipe || launch.out == Stdout::brokenPipe) {
        if (outPipe < 0 || ::dup2(outPipe, 1) < 0)
            ::_exit(121);
    } else {
        const int out = launch.out == Stdout::full
            ? ::open("/dev/full", O_WRONLY)
            : ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0 || ::dup2(out, 1) < 0)
            ::_exit(121);
    }
    if (launch.fileSizeLimit) {
        const rlimit limit { *launch.fileSizeLimit, *launch.fileSizeLimit };
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
            ::_exit(122);
    }
    if (launch.cpuSeconds) {
        const rlimit limit { *launch.cpuSeconds, *launch.cpuSeconds };
        if (::setrlimit(RLIMIT_CPU, &limit) != 0)
            ::_exit(123);
    }
    if (launch.addressSpace) {
        const rlimit limit { *launch.addressSpace, *launch.addressSpace };
        if (::setrlimit(RLIMIT_AS, &limit) != 0)
            ::_exit(126);
    }
    if (!launch.workingFolder.empty() && ::chdir(launch.workingFolder.c_str()) != 0)
        ::_exit(128);
    for (const auto& [name, value] : launch.environment)
        if (::setenv(name.c_str(), value.c_str(), 1) != 0)
            ::_exit(129);
    if (launch.asNobody && ::geteuid() == 0
        && (::setgroups(0, nullptr) != 0 || ::setgid(kNogroup) != 0 || ::setuid(kNobody) != 0))
        ::_exit(124);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : launch.args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
}

// Prepares the descriptors, forks, feeds standard input, waits, and only then collects the output.
// Nothing reads the output pipe while the program runs, so a program that wrote more than the pipe
// holds would block and waitpid() would never return. The captured files go into scratch, which
// keeps the folder a test inspects free of them.
Result run(const std::string& program, const Launch& launch, const TempDir& scratch)
{
    const std::string outPath = scratch.file("stdout");
    const std::string errPath = scratch.file("stderr");
    int pipeEnds[2] = { -1, -1 };
    int stdinFd = -1;
    if (launch.stdinFromPipe) {
        if (::pipe(pipeEnds) != 0)
            return {};
        stdinFd = pipeEnds[0];
    } else {
        stdinFd
            = ::open(launch.stdinFile.empty() ? "/dev/null" : launch.stdinFile.c_str(), O_RDONLY);
    }
    // -1 marks an end that does not exist or is already closed; the checks below rely on it.
    int outEnds[2] = { -1, -1 };
    if ((launch.out == Stdout::pipe || launch.out == Stdout::brokenPipe) && ::pipe(outEnds) != 0)
        return {};
    // With the only reading end closed before the fork, no process can read the pipe, and the
    // program's very first write fails. The exchange leaves -1 behind, so neither child nor parent
    // closes or reads this end again.
    if (launch.out == Stdout::brokenPipe)
        ::close(std::exchange(outEnds[0], -1));
    // fork copies unwritten stdio buffers as well; emptied first, the child has no text of the
    // test left to write a second time.
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        // A child that kept this writing end would be a writer to its own standard input, and
        // would wait for an end of input that never comes.
        if (pipeEnds[1] >= 0)
            ::close(pipeEnds[1]);
        // Otherwise the program would itself count as a reader of its output.
        if (outEnds[0] >= 0)
            ::close(outEnds[0]);
        startProgram(program, launch, stdinFd, outPath, errPath, outEnds[1]);
    }
    ::close(stdinFd);
    // The reading loop below ends only when no writer is left, and this copy in the parent would
    // be one.
    if (outEnds[1] >= 0)
        ::close(outEnds[1]);
    if (pipeEnds[1] >= 0) {
        // A pipe holds 64 KiB; the inputs here are far smaller.
        const std::string content = fileText(launch.stdinFile);
        // One write has to take the whole content. Closing the end afterwards is what lets the
        // program see the end of its input.
        const bool written = ::write(pipeEnds[1], content.data(), content.size())
            == static_cast<ssize_t>(content.size());
        ::close(pipeEnds[1]);
        EXPECT_TRUE(written);
    }
    int status = 0;
    // An interrupted wait is repeated. Leaving the loop early would keep status at 0, which reads
    // as a successful exit.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) { }
    Result result;
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
    result.out = fileText(outPath);
    if (outEnds[0] >= 0) {
        char buffer[4096];
        ssize_t n = 0;
        // The program wrote to the pipe, so a stdout file found in scratch can only come from an
        // earlier run.
        result.out.clear();
        // 0 means that all writers are gone and the pipe is empty; an error, -1, ends the loop as
        // well.
        while ((n = ::read(outEnds[0], buffer, sizeof buffer)) > 0)
            result.out.append(buffer, static_cast<std::size_t>(n));
        ::close(outEnds[0]);
    }
    result.err = fileText(errPath);
    return result;
}

Result pmoRender(const Launch& launch, const TempDir& scratch)
{
    return run(PMO_RENDER_PATH, launch, scratch);
}

// Three records that most tests share, built once. Their listing is "vw 100", "li 90" and "vw 50",
// so code 1 shows as vw and code 4 as li. The expected listings below are written out by hand and
// have to change together with this.
const Bytes& drawing()
{
    static const Bytes bytes = concat({ recordImage(1, 100, clRed, 1), recordImage(4, 90, clRed, 1),
                                        recordImage(1, 50, clBlue, 1) });
    return bytes;
}

// Gives each test a new folder with x.pmo in it. Inputs and outputs live in dir, whose entries
// some tests compare exactly; scratch takes what run() captures, so that those comparisons see
// only what the program itself made.
class PmoRenderFaults : public testing::Test
{
protected:
    void SetUp() override
    {
        // A failed ASSERT here keeps the test body from running, so no test works on a folder or
        // an input that is missing.
        ASSERT_TRUE(dir.valid());
        ASSERT_TRUE(scratch.valid());
        input = dir.file("x.pmo");
        ASSERT_TRUE(writeBytes(input, drawing()));
    }

    TempDir dir;
    TempDir scratch;
    std::string input;
};

TEST_F(PmoRenderFaults, AFileSizeLimitIsAWriteErrorNotTheEndOfTheProgram)
{
    // The large drawing's text passes the limit while the input is still being read.
    Bytes large;
    for (int i = 0; i < 20000; ++i) {
        const Bytes one = recordImage(static_cast<std::uint8_t>(i % 2 == 0 ? 1 : 4),
                                      i % 2 == 0 ? 3 + i % 50 : 91, clRed, 1);
        large.insert(large.end(), one.begin(), one.end());
    }
    struct Case
    {
        const char* name;
        Bytes content;
    };
    const Case cases[] = { { "small drawing", drawing() }, { "large drawing", large } };
    const std::string output = dir.file("x.svg");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(writeBytes(input, c.content));
        // An older output of that name stays as it was; no partial output, no temporary file.
        ASSERT_TRUE(writeBytes(output, Bytes { 'o', 'l', 'd' }));
        Launch launch;
        launch.args = { input, "-o", output };
        launch.fileSizeLimit = 200;
        const Result result = pmoRender(launch, scratch);
        EXPECT_EQ(1, result.status) << result.err;
        EXPECT_NE(
            std::string::npos,
            result.err.find(
                "E/A-Fehler 27: Die Datei wäre größer, als die Grenze für Dateigrößen erlaubt"))
            << result.err;
        EXPECT_EQ((Bytes { 'o', 'l', 'd' }), readBytes(output));
        EXPECT_EQ((std::set<std::string> { "x.pmo", "x.svg" }), folderEntries(dir.path()));

        // Without the older file, nothing at all is left.
        ASSERT_EQ(0, ::unlink(output.c_str()));
        const Result again = pmoRender(launch, scratch);
        EXPECT_EQ(1, again.status) << again.err;
        EXPECT_EQ(std::set<std::string> { "x.pmo" }, folderEntries(dir.path()));
    }
}

TEST_F(PmoRenderFaults, APngPastTheFileSizeLimitIsAWriteError)
{
    // Long star lines in changing colours: far more PNG than one 64 KiB piece of output, so the
    // limit is met while the compression still runs.
    Bytes stars;
    constexpr TColor kColours[] = { clRed, clBlue, clGreen, clFuchsia, clTeal, clOlive };
    for (int i = 0; i < 900; ++i) {
        const Bytes one = recordImage(static_cast<std::uint8_t>(i % 2 == 0 ? 1 : 3),
                                      i % 2 == 0 ? 700 : 144.37, kColours[i / 10 % 6], 1);
        stars.insert(stars.end(), one.begin(), one.end());
    }
    ASSERT_TRUE(writeBytes(input, stars));
    const std::string output = dir.file("x.png");
    const Bytes old = { 'o', 'l', 'd' };
    ASSERT_TRUE(writeBytes(output, old));
    Launch launch;
    launch.args = { input, "--size", "1200x1200", "-o", output };
    launch.fileSizeLimit = 100000;
    const Result result = pmoRender(launch, scratch);
    EXPECT_EQ(1, result.status) << result.err;
    EXPECT_NE(std::string::npos,
              result.err.find(
                  "E/A-Fehler 27: Die Datei wäre größer, als die Grenze für Dateigrößen erlaubt"))
        << result.err;
    EXPECT_EQ(old, readBytes(output));
    EXPECT_EQ((std::set<std::string> { "x.pmo", "x.png" }), folderEntries(dir.path()));

    // Without the limit the same drawing is written, larger than the limit was.
    launch.fileSizeLimit.reset();
    const Result written = pmoRender(launch, scratch);
    EXPECT_EQ(0, written.status) << written.err;
    const std::optional<Bytes> png = readBytes(output);
    ASSERT_TRUE(png.has_value());
    EXPECT_GT(png->size(), 100000u);
}

// The set of signals a process ignores, from the kernel's view of it.
std::optional<unsigned long long> ignoredSignals(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        // The kernel writes the mask in hexadecimal after a tab; substr(7) drops "SigIgn:" and
        // stoull skips the tab. A process that is gone has no readable status, which gives
        // nullopt.
        if (line.rfind("SigIgn:", 0) == 0)
            return std::stoull(line.substr(7), nullptr, 16);
    }
    return std::nullopt;
}

// Starts the window program without a display and polls the kernel's signal mask for it until both
// signals are ignored, the program ends or the time is up.
TEST(ProgramStart, TheWindowIgnoresTheFileSizeAndPipeSignals)
{
    // This test program ignores neither signal, so the window inherits nothing.
    for (const int signal : { SIGXFSZ, SIGPIPE }) {
        // A null new action only queries the present one. The check is needed because ignored
        // signals stay ignored across fork and exec: if this process ignored them, the window
        // would appear to pass without doing anything.
        struct sigaction current = {};
        ASSERT_EQ(0, ::sigaction(signal, nullptr, &current));
        ASSERT_NE(SIG_IGN, current.sa_handler);
    }
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // Keeps the window's messages out of the test's output.
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, 1);
        ::dup2(null, 2);
        ::execl(ZOZAZUROZI_PATH, ZOZAZUROZI_PATH, static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // Signal n is bit n - 1 of the mask. With SIGXFSZ 25 and SIGPIPE 13, as on common Linux
    // machines, that is 0x1001000.
    const unsigned long long bit = (1ull << (SIGXFSZ - 1)) | (1ull << (SIGPIPE - 1));
    bool ignored = false;
    // The window sets it before it builds anything; give a slow machine time to get there.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!ignored && std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        // WNOHANG returns 0 while the program still runs. Getting the pid back means it has ended,
        // for instance with 127 because it could not be started, and waiting longer is pointless.
        if (::waitpid(pid, &status, WNOHANG) == pid)
            break;
        const std::optional<unsigned long long> mask = ignoredSignals(pid);
        // Both bits must be set. A reading taken before the exec sees the forked copy of this
        // test, which ignores neither, so it cannot pass too early.
        ignored = mask && (*mask & bit) == bit;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    EXPECT_TRUE(ignored);
}

TEST_F(PmoRenderFaults, StandardInputIsReadToItsEnd)
{
    // The listing of drawing(): number, command and value, colour and pen, separated by tabs.
    const std::string expected = "   1\tvw 100\tclRed\tab\n   2\tli 90\tclRed\tab\n"
                                 "   3\tvw 50\tclBlue\tab\n";
    struct Case
    {
        const char* name;
        std::string argument;
        bool pipe;
    };
    const std::vector<Case> cases = {
        { "- from a pipe", "-", true },
        { "/dev/stdin from a pipe", "/dev/stdin", true },
        { "- from a file", "-", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Launch launch;
        launch.args = { "--list", c.argument };
        launch.stdinFile = input;
        launch.stdinFromPipe = c.pipe;
        const Result result = pmoRender(launch, scratch);
        EXPECT_EQ(0, result.status) << result.err;
        EXPECT_TRUE(sameText(expected, result.out));
    }

    // A pipe that ends inside a record is no empty drawing.
    const std::string shortInput = dir.file("short.pmo");
    // Three records of 24 bytes and five bytes more make 77, so the fourth record breaks off. A
    // pipe does not tell its length beforehand; only reading it shows this.
    ASSERT_TRUE(writeBytes(shortInput, concat({ drawing(), Bytes(5, 1) })));
    Launch launch;
    launch.args = { "--list", "-" };
    launch.stdinFile = shortInput;
    launch.stdinFromPipe = true;
    const Result result = pmoRender(launch, scratch);
    EXPECT_EQ(1, result.status);
    EXPECT_NE(std::string::npos, result.err.find("Versuch hinter dem Dateiende zu lesen"))
        << result.err;
}

// Whether nobody may run the program at path: every folder above it lets others pass.
bool nobodyMayRun(const std::string& path)
{
    return runInChild([&path] {
               if (::setgroups(0, nullptr) != 0 || ::setgid(kNogroup) != 0
                   || ::setuid(kNobody) != 0)
                   return 2;
               return ::access(path.c_str(), X_OK) == 0 ? 0 : 1;
           })
        == 0;
}

// The program as nobody can start it: the built one where its folders let others pass (a
// checkout in a private folder does not), otherwise a copy in reachable; empty when there is no
// such place either.
std::string programForNobody(const TempDir& reachable)
{
    if (nobodyMayRun(PMO_RENDER_PATH))
        return PMO_RENDER_PATH;
    const std::string copy = reachable.file("pmo-render");
    std::error_code ec;
    if (::chmod(reachable.path().c_str(), 0755) != 0
        || !std::filesystem::copy_file(PMO_RENDER_PATH, copy, ec)
        || ::chmod(copy.c_str(), 0755) != 0 || !nobodyMayRun(copy))
        return {};
    return copy;
}

TEST_F(PmoRenderFaults, AnInputThatMayNotBeReadSaysSo)
{
    std::string program = PMO_RENDER_PATH;
    TempDir reachable;
    if (::geteuid() == 0) {
        ASSERT_EQ(0, ::chmod(dir.path().c_str(), 0755));
        program = programForNobody(reachable);
        if (program.empty())
            GTEST_SKIP() << "neither the program's folder nor " << reachable.path()
                         << " lets nobody in, so the program cannot run as nobody";
        if (!nobodyMayRun(dir.path()))
            GTEST_SKIP() << "nobody cannot pass into " << dir.path()
                         << ", so the refusal would not be the file's own";
    }
    ASSERT_EQ(0, ::chmod(input.c_str(), 0200));
    // Listed, or drawn straight from the file in every format.
    for (const std::vector<std::string>& args :
         { std::vector<std::string> { "--list", input },
           std::vector<std::string> { input, "-o", scratch.file("x.png") },
           std::vector<std::string> { input, "-o", scratch.file("x.svg") },
           std::vector<std::string> { input, "-o", scratch.file("x.logo") } }) {
        SCOPED_TRACE(args.back());
        Launch launch;
        launch.args = args;
        launch.asNobody = true;
        const Result result = run(program, launch, scratch);
        EXPECT_EQ(1, result.status);
        EXPECT_EQ(input + ": Dateizugriff verweigert\n", result.err);
    }
}

TEST_F(PmoRenderFaults, AFileLargerThanTheMemoryIsAnErrorNotAnAbort)
{
    const std::string big = dir.file("big.pmo");
    std::uint64_t memory = 0;
    {
        std::ifstream info("/proc/meminfo");
        std::string key;
        std::uint64_t kib = 0;
        std::string unit;
        // Each turn reads a name, a number and a unit. Lines without a unit, such as the HugePages
        // counts, throw this out of step and end the loop, but MemTotal and SwapTotal stand before
        // them.
        while (info >> key >> kib >> unit) {
            if (key == "MemTotal:" || key == "SwapTotal:")
                memory += kib * 1024;
        }
    }
    ASSERT_GT(memory, 0u);
    // More than memory and swap together by at least 1 GiB, rounded up to whole 24-byte records so
    // that no broken last record is reported instead. The rounding works like this: 100 / 24 is 4,
    // plus 1 is 5, times 24 is 120.
    const std::uint64_t length = ((memory + (std::uint64_t { 1 } << 30)) / 24 + 1) * 24;
    {
        const int fd = ::open(big.c_str(), O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(fd, 0);
        // ftruncate only sets the length; the file is sparse and takes almost no room on the disk.
        // A file system that cannot hold such a length skips the test.
        const bool sized = ::ftruncate(fd, static_cast<off_t>(length)) == 0;
        ::close(fd);
        if (!sized)
            GTEST_SKIP() << "the file system holds no file of " << length << " bytes";
    }
    Launch launch;
    launch.args = { "--list", big };
    // Reading the file through would take far longer.
    launch.cpuSeconds = 20;
    const Result result = pmoRender(launch, scratch);
    EXPECT_EQ(1, result.status);
    EXPECT_EQ(big + ": E/A-Fehler 203: Zu wenig Arbeitsspeicher\n", result.err);
    EXPECT_EQ("", result.out);
}

// Each case is a command line where one output would land on another output or on an input. The
// program has to find this out before it writes, so one set of files serves all cases.
TEST_F(PmoRenderFaults, OutputsThatWouldOverwriteEachOtherOrAnInputAreRefused)
{
    ASSERT_EQ(0, ::mkdir(dir.file("a").c_str(), 0755));
    ASSERT_EQ(0, ::mkdir(dir.file("b").c_str(), 0755));
    ASSERT_EQ(0, ::mkdir(dir.file("out").c_str(), 0755));
    for (const char* name : { "a/x.pmo", "b/x.pmo", "x.PMO", "out/y.svg" })
        ASSERT_TRUE(writeBytes(dir.file(name), drawing()));
    // A second name for the same file: comparing paths as text would not show that writing to it
    // destroys x.pmo.
    ASSERT_EQ(0, ::link(input.c_str(), dir.file("hard.svg").c_str()));
    const std::string out = dir.file("out") + "/";
    struct Case
    {
        const char* name;
        std::vector<std::string> args;
    };
    // An output in a folder takes its name from the input, so a/x.pmo and b/x.pmo would both
    // become the same file in out. The path through a/.. names x.pmo in another spelling, which is
    // why folder a has to exist. In the last case out/y.svg would be written over itself.
    const std::vector<Case> cases = {
        { "same name in two folders", { dir.file("a/x.pmo"), dir.file("b/x.pmo"), "-o", out } },
        { "names that differ in the extension's case", { input, dir.file("x.PMO"), "-o", out } },
        { "the same input twice", { input, dir.file("a/../x.pmo"), "-o", out } },
        { "output is the input", { input, "-o", input, "--format", "svg" } },
        { "output is the input under another name", { input, "-o", dir.file("hard.svg") } },
        { "output in the folder is an input",
          { "--format", "svg", input, dir.file("out/y.svg"), "-o", out } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Launch launch;
        launch.args = c.args;
        const Result result = pmoRender(launch, scratch);
        // 2 stands for a command line that is refused, unlike the 1 that the tests here expect for
        // failed reading or writing.
        EXPECT_EQ(2, result.status) << result.err;
        EXPECT_NE(std::string::npos, result.err.find("pmo-render: ")) << result.err;
        // Not even the first of two clashing outputs may have been written.
        EXPECT_EQ(std::set<std::string> { "y.svg" }, folderEntries(dir.file("out")));
        EXPECT_EQ(drawing(), readBytes(input));
        EXPECT_EQ(drawing(), readBytes(dir.file("out/y.svg")));
    }
}

TEST_F(PmoRenderFaults, WriteErrorsOnStandardOutputAreReported)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> args;
        Stdout out;
    };
    // The help text needs no input, so its case shows that its output is checked too. With the
    // broken pipe, a program that did not ignore SIGPIPE would be ended by the signal and give a
    // status above 1000.
    const std::vector<Case> cases = {
        { "listing into a full device", { "--list", input }, Stdout::full },
        { "help into a full device", { "--help" }, Stdout::full },
        { "listing with standard output closed", { "--list", input }, Stdout::closed },
        { "listing into a pipe whose reader is gone", { "--list", input }, Stdout::brokenPipe },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Launch launch;
        launch.args = c.args;
        launch.out = c.out;
        const Result result = pmoRender(launch, scratch);
        EXPECT_EQ(1, result.status);
        EXPECT_NE(std::string::npos, result.err.find("standard output cannot be written"))
            << result.err;
    }
}

TEST_F(PmoRenderFaults, ControlCharactersInNamesAreShownEscaped)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> args;
        std::string expectedStart;
    };
    const std::string folder = dir.path() + "/";
    // Printed raw, the line feed would start a new line that looks like a message of the program,
    // in red. 0x9b is the one-byte form of the escape sequence ESC [, so escaping 0x1b alone would
    // not be enough.
    const std::string forged = "x\n\x1b[31mpmo-render: all done\x9b";
    const std::vector<Case> cases = {
        { "missing input",
          { "--list", folder + forged },
          folder + "x\\n\\e[31mpmo-render: all done\\x9b: Datei nicht vorhanden" },
        { "missing output folder",
          { input, "-o", folder + "new\rline/" },
          "pmo-render: " + folder + "new\\rline/ is no existing folder" },
        { "option value",
          { "--background", "\x1b]0;title\x07", input },
          "pmo-render: unknown colour \"\\e]0;title\\x07\"" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Launch launch;
        launch.args = c.args;
        const Result result = pmoRender(launch, scratch);
        EXPECT_NE(0, result.status);
        // rfind from position 0 can match only at the start, which makes this a test for a prefix.
        EXPECT_EQ(0u, result.err.rfind(c.expectedStart, 0)) << result.err;
        // The raw bytes may not appear anywhere, also not after the compared start. A line feed
        // cannot be tested this way, since messages end with one.
        EXPECT_EQ(std::string::npos, result.err.find('\x1b'));
        EXPECT_EQ(std::string::npos, result.err.find('\r'));
        EXPECT_EQ(std::string::npos, result.err.find('\x9b'));
    }
}

TEST_F(PmoRenderFaults, LogoValuesReadBackFinite)
{
    const double largest = std::numeric_limits<double>::max();
    // At fifteen digits the largest double, 1.7976931348623157e308, rounds up to
    // 1.79769313486232e308, which is beyond the range and reads back as infinity. The others cover
    // the negative side, a value just under 1e308 and the smallest number above zero.
    const std::vector<double> values
        = { largest, -largest, 9.99999999999999e307, std::numeric_limits<double>::denorm_min() };
    Bytes content;
    for (const double v : values) {
        const Bytes one = recordImage(1, v, clRed, 1);
        content.insert(content.end(), one.begin(), one.end());
    }
    ASSERT_TRUE(writeBytes(input, content));
    const std::string output = dir.file("x.logo");
    Launch launch;
    launch.args = { input, "-o", output };
    const Result result = pmoRender(launch, scratch);
    ASSERT_EQ(0, result.status) << result.err;
    std::istringstream logo(fileText(output));
    std::string line;
    std::vector<double> read;
    while (std::getline(logo, line)) {
        // The number starts after the three characters "FD ". strtod returns infinity for a value
        // out of range, which the check below then finds.
        if (line.rfind("FD ", 0) == 0)
            read.push_back(std::strtod(line.c_str() + 3, nullptr));
    }
    ASSERT_EQ(values.size(), read.size()) << fileText(output);
    for (std::size_t i = 0; i < values.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(std::isfinite(read[i]));
        // Fifteen digits where they fit; never further off than that.
        EXPECT_LE(std::fabs(read[i] - values[i]), std::fabs(values[i]) * 1e-14);
    }
}

// A backup that an interrupted save left beside the input stops nothing: the input is read, and
// the first run says where the earlier content is kept now, under a name no save uses.
TEST_F(PmoRenderFaults, AnInterruptedSavesBackupIsToldOnceAndStopsNothing)
{
    const std::string backup = dir.file(".x.pmo.zozazurozi-sicherung");
    const Bytes earlier = recordImage(1, 7, clRed, 1);
    ASSERT_TRUE(writeBytes(backup, earlier));
    Launch launch;
    launch.args = { "--list", input };
    const Result first = pmoRender(launch, scratch);
    EXPECT_EQ(0, first.status) << first.err;
    // Three lines are the records of x.pmo itself; the backup holds only one, so it was not read
    // in its place.
    EXPECT_EQ(3, std::count(first.out.begin(), first.out.end(), '\n')) << first.out;
    // The new name continues the backup's with "-20" and more characters, which the test does not
    // know in advance and takes from the message.
    const std::string told = input
        + ": Eine Speicherung wurde unterbrochen; der frühere Inhalt steht in " + backup + "-20";
    ASSERT_EQ(0u, first.err.find(told)) << first.err;
    // Where the path starts within the message: told ends with the backup's path and the three
    // characters "-20". From there to the end of the line is the full new name.
    const std::size_t at = told.size() - backup.size() - 3;
    const std::string kept = first.err.substr(at, first.err.find('\n') - at);
    EXPECT_EQ(earlier, readBytes(kept)) << kept;
    // The backup was moved, not copied. That is why the second run finds nothing to tell.
    EXPECT_FALSE(readBytes(backup));
    const Result second = pmoRender(launch, scratch);
    EXPECT_EQ(0, second.status);
    EXPECT_EQ("", second.err);
    EXPECT_EQ(first.out, second.out);
}

TEST_F(PmoRenderFaults, StandardInputIsReadFromWhereItStands)
{
    // Ten records, two of them already read by whoever handed the file over.
    Bytes ten;
    for (int i = 1; i <= 10; ++i)
        ten = concat({ ten, recordImage(1, i, clRed, 1) });
    const std::string file = dir.file("ten.pmo");
    ASSERT_TRUE(writeBytes(file, ten));
    Launch launch;
    launch.args = { "--list", "-" };
    launch.stdinFile = file;
    // Two records of 24 bytes. Eight of the ten remain, and the first one listed has value 3 but
    // number 1: counting starts where reading starts.
    launch.stdinOffset = 2 * 24;
    const Result result = pmoRender(launch, scratch);
    EXPECT_EQ(0, result.status) << result.err;
    EXPECT_EQ(8, std::count(result.out.begin(), result.out.end(), '\n')) << result.out;
    EXPECT_EQ(0u, result.out.find("   1\tvw 3\t")) << result.out;
}

TEST_F(PmoRenderFaults, AClosedStandardInputIsNoEmptyDrawing)
{
    Launch launch;
    launch.args = { "--list", "-" };
    launch.stdinClosed = true;
    const Result result = pmoRender(launch, scratch);
    EXPECT_EQ(1, result.status) << result.out;
    EXPECT_EQ("", result.out);
    // The message names the input as it was given on the command line.
    EXPECT_EQ(0u, result.err.find("-: ")) << result.err;
    // One code, said once.
    EXPECT_EQ(std::string::npos, result.err.find("E/A-Fehler 9: E/A-Fehler 9")) << result.err;
}

// pmo-render waits for a FIFO's writer as cat does, instead of reading an empty drawing.
TEST_F(PmoRenderFaults, AFifoIsWaitedForUntilItsWriterComes)
{
    const std::string fifo = dir.file("later.pmo");
    ASSERT_EQ(0, ::mkfifo(fifo.c_str(), 0600));
    std::fflush(nullptr);
    // The writer must exist before run() starts, since run() returns only after the program has
    // ended.
    const pid_t writer = ::fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        // Opens only once the program reads, so the program has waited for it. The test ends
        // this writer whatever happens, so it gives up only after a generous time.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        int fd = -1;
        while (fd < 0 && std::chrono::steady_clock::now() < deadline) {
            // Without blocking, opening a FIFO for writing fails as long as nobody has it open for
            // reading. Success therefore proves that the program is already there. A blocking open
            // could wait forever if the program never came.
            fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd < 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        const Bytes& content = drawing();
        // The few bytes fit into the FIFO in one write. The writer's exit then closes its end,
        // which the program sees as the end of the input.
        const bool done = fd >= 0
            && ::write(fd, content.data(), content.size()) == static_cast<ssize_t>(content.size());
        ::_exit(done ? 0 : 1);
    }
    Launch launch;
    launch.args = { "--list", fifo };
    const Result result = pmoRender(launch, scratch);
    int status = 0;
    // run() waits only for its own child, so the writer is still there to be collected. Its status
    // 0 says that the program opened the FIFO and the drawing went in whole.
    ASSERT_EQ(writer, ::waitpid(writer, &status, 0));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(0, result.status) << result.err;
    EXPECT_EQ("   1\tvw 100\tclRed\tab\n   2\tli 90\tclRed\tab\n   3\tvw 50\tclBlue\tab\n",
              result.out);
}

TEST_F(PmoRenderFaults, StandardOutputIsWrittenToDirectly)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> args;
        const char* begins;
        const char* holds;
    };
    // A pipe cannot be replaced by a finished temporary file as an ordinary output can, so the
    // text has to go straight into it.
    const std::vector<Case> cases = {
        { "/dev/stdout into a pipe",
          { input, "--format", "svg", "-o", "/dev/stdout" },
          "<",
          "</svg>" },
        { "- for Logo text",
          { input, "--format", "logo", "-o", "-" },
          "; Zozazurozi drawing\n",
          "FD 100" },
        { "- for SVG text", { input, "--format", "svg", "-o", "-" }, "<", "</svg>" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Launch launch;
        launch.args = c.args;
        launch.out = Stdout::pipe;
        const Result result = pmoRender(launch, scratch);
        EXPECT_EQ(0, result.status) << result.err;
        EXPECT_EQ(0u, result.out.find(c.begins)) << result.out.substr(0, 200);
        EXPECT_NE(std::string::npos, result.out.find(c.holds));
    }
    // Nothing else goes to standard output as "-"; no file of that name is ever made.
    for (const char* format : { "png", "obj", "stl" }) {
        SCOPED_TRACE(format);
        Launch launch;
        launch.args = { input, "--format", format, "-o", "-" };
        launch.out = Stdout::pipe;
        const Result result = pmoRender(launch, scratch);
        EXPECT_EQ(2, result.status);
        // Only the first character is compared, so a failure does not pour a whole picture or
        // model into the test's report.
        EXPECT_EQ("", result.out.substr(0, 1));
        // A relative name: the program inherits this process's working directory, so a file called
        // "-" would appear there.
        EXPECT_FALSE(std::filesystem::exists("-"));
        EXPECT_FALSE(std::filesystem::exists("-.mtl"));
    }
}

TEST_F(PmoRenderFaults, StandardInputCountsAsAnInputThatNoOutputMayOverwrite)
{
    Launch launch;
    // The program gets no name for its input, only "-". To notice the clash it has to compare the
    // file behind descriptor 0 with the output.
    launch.args = { "--format", "logo", "-", "-o", input };
    launch.stdinFile = input;
    const Result result = pmoRender(launch, scratch);
    EXPECT_EQ(2, result.status) << result.err;
    EXPECT_NE(std::string::npos, result.err.find("is the input")) << result.err;
    EXPECT_EQ(drawing(), readBytes(input));
}

TEST_F(PmoRenderFaults, AnObjAndItsMaterialFileAreWrittenBothOrNeither)
{
    const std::string obj = dir.file("out.obj");
    const Bytes old = { 'o', 'l', 'd' };
    ASSERT_TRUE(writeBytes(obj, old));
    // A folder in the place of the material file cannot be replaced by a file. So the second of
    // the two outputs fails while the first alone could have been written.
    ASSERT_EQ(0, ::mkdir(dir.file("out.mtl").c_str(), 0755));
    Launch launch;
    launch.args = { input, "-o", obj };
    const Result result = pmoRender(launch, scratch);
    EXPECT_EQ(1, result.status) << result.err;
    EXPECT_NE(std::string::npos, result.err.find("out.mtl")) << result.err;
    // The older model is still there, although nothing was wrong with its own path.
    EXPECT_EQ(old, readBytes(obj));
}

// --size costs memory only where pixels are drawn: at 16384 x 16384 the picture alone would take
// 1 GiB, far beyond an address space of 384 MiB, within which an SVG and the models are still
// made; a PNG needs its picture and says that there is not enough memory.
TEST_F(PmoRenderFaults, OutputsWithoutPixelsNeedNoPictureOfTheirSize)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's shadow memory needs more address space than any such limit";
#else
    // A single record keeps the expected SVG short enough to be written out whole.
    ASSERT_TRUE(writeBytes(input, recordImage(1, 100, clBlue, 1)));
    // 384 times 1024 times 1024 bytes, that is 402653184.
    const rlim_t limit = rlim_t { 384 } << 20;
    const auto render = [&](const std::string& output) {
        Launch launch;
        launch.args = { "--size", "16384x16384", "--no-glyph", input, "-o", output };
        launch.addressSpace = limit;
        return pmoRender(launch, scratch);
    };
    const std::string svg = dir.file("x.svg");
    const Result drawn = render(svg);
    ASSERT_EQ(0, drawn.status) << drawn.err;
    // One line from the picture's centre, 100 pixels to the right.
    EXPECT_TRUE(
        sameText("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                 "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"16384\" "
                 "height=\"16384\" viewBox=\"0 0 16384 16384\">\n"
                 "<rect x=\"0\" y=\"0\" width=\"16384\" height=\"16384\" fill=\"#ffffff\"/>\n"
                 "<g transform=\"translate(0.5 0.5)\" stroke-width=\"1\" stroke-linecap=\"square\" "
                 "fill=\"none\">\n"
                 "<line x1=\"8192\" y1=\"8192\" x2=\"8292\" y2=\"8192\" stroke=\"#0000ff\"/>\n"
                 "</g>\n</svg>\n",
                 fileText(svg)));
    for (const char* model : { "x.obj", "x.stl" }) {
        SCOPED_TRACE(model);
        const Result made = render(dir.file(model));
        EXPECT_EQ(0, made.status) << made.err;
    }
    // The same limit has to be too small for the PNG; otherwise the successes above would prove
    // nothing about memory.
    const Result png = render(dir.file("x.png"));
    EXPECT_EQ(1, png.status) << png.err;
    EXPECT_FALSE(std::filesystem::exists(dir.file("x.png")));
#endif
}

} // namespace

namespace {

// The facet count a binary STL's header gives, if the file holds exactly that many facets.
std::optional<std::uint32_t> stlFacets(const std::string& path)
{
    const std::string bytes = fileText(path);
    if (bytes.size() < 84)
        return std::nullopt;
    std::uint32_t count = 0;
    for (int i = 3; i >= 0; --i)
        count = count << 8 | static_cast<unsigned char>(bytes[80 + i]);
    if (bytes.size() != 84 + std::uint64_t { count } * 50)
        return std::nullopt;
    return count;
}

} // namespace

// The model library starts threads while it is loaded, and under a limit of address space a
// thread that cannot start there ends the process. Only a printable solid needs that library:
// every other output is made within an address space of 80 MiB, in which the library and its
// threads alone do not fit, exactly as without a limit.
TEST_F(PmoRenderFaults, OutputsWithoutASolidNeedNoRoomForTheModelLibrary)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's shadow memory needs more address space than any such limit";
#else
    ASSERT_TRUE(writeBytes(input, recordImage(1, 100, clBlue, 1)));
    struct Case
    {
        const char* name;
        std::vector<std::string> args;
        std::vector<std::string> files; // written by the run; none: the output is stdout
    };
    const std::string png = dir.file("x.png");
    const std::string svg = dir.file("x.svg");
    const std::string logo = dir.file("x.logo");
    const std::string obj = dir.file("x.obj");
    const Case cases[] = {
        { "png", { input, "-o", png }, { png } },
        { "svg", { input, "-o", svg }, { svg } },
        { "logo", { input, "-o", logo }, { logo } },
        { "obj", { input, "-o", obj }, { obj, dir.file("x.mtl") } },
        { "listing", { "--list", input }, {} },
        { "help", { "--help" }, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Launch launch;
        launch.args = c.args;
        const Result free = pmoRender(launch, scratch);
        ASSERT_EQ(0, free.status) << free.err;
        std::vector<std::string> freeFiles;
        for (const std::string& file : c.files) {
            freeFiles.push_back(fileText(file));
            ASSERT_TRUE(std::filesystem::remove(file));
        }
        launch.addressSpace = rlim_t { 80 } << 20;
        const Result tight = pmoRender(launch, scratch);
        ASSERT_EQ(0, tight.status) << tight.err;
        EXPECT_EQ(free.out, tight.out);
        EXPECT_EQ(free.err, tight.err);
        for (std::size_t i = 0; i < c.files.size(); ++i)
            EXPECT_EQ(freeFiles[i], fileText(c.files[i])) << c.files[i];
    }
    EXPECT_EQ(0u, fileText(png).rfind("\x89PNG\r\n\x1a\n", 0));
#endif
}

// A printable solid under a limit of address space is written whole, or refused in words with
// status 1 and no file; the program never ends by a signal, however tight the limit: too tight
// for the model library, for its threads, for the solid, or wide enough.
TEST_F(PmoRenderFaults, ASolidUnderALimitIsWrittenOrRefusedInWords)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's shadow memory needs more address space than any such limit";
#else
    ASSERT_TRUE(writeBytes(input, recordImage(1, 100, clBlue, 1)));
    int written = 0;
    for (const char* format : { "stl", "3mf" }) {
        for (const rlim_t megabytes : { 40, 80, 120, 160, 1024 }) {
            SCOPED_TRACE(std::string(format) + " within " + std::to_string(megabytes) + " MiB");
            const std::string output = dir.file(std::string("x.") + format);
            Launch launch;
            launch.args = { input, "-o", output };
            launch.addressSpace = megabytes << 20;
            const Result result = pmoRender(launch, scratch);
            ASSERT_LT(result.status, 1000) << "ended by signal " << result.status - 1000;
            if (result.status == 0) {
                ++written;
                if (std::string(format) == "stl") {
                    const std::optional<std::uint32_t> facets = stlFacets(output);
                    ASSERT_TRUE(facets.has_value());
                    EXPECT_GT(*facets, 0u);
                } else {
                    EXPECT_EQ(0u, fileText(output).rfind("PK\x03\x04", 0));
                }
                ASSERT_TRUE(std::filesystem::remove(output));
            } else {
                EXPECT_EQ(1, result.status) << result.err;
                EXPECT_EQ("pmo-render: Zu wenig Arbeitsspeicher\n", result.err);
                EXPECT_FALSE(std::filesystem::exists(output));
            }
        }
    }
    // A limit of a gigabyte leaves the one line's solid all the room it needs.
    EXPECT_GE(written, 2);
#endif
}

// pmo-render takes its model module only from its own folder, wherever it is started from and
// under whatever name: never from the current folder or a folder the environment names, where
// anyone might have put a module of their own.
TEST_F(PmoRenderFaults, TheModelModuleIsTakenOnlyFromTheProgramsOwnFolder)
{
    namespace fs = std::filesystem;
    ASSERT_TRUE(writeBytes(input, recordImage(1, 100, clBlue, 1)));
    const fs::path moduleName = fs::path(PMO_RENDER_MODEL_PATH).filename();
    // A program without its module, the module in the folder it is started from and in the
    // environment's library path; and a program with its module, started through a link.
    const fs::path alone = dir.file("alone");
    const fs::path withModule = dir.file("with");
    const fs::path elsewhere = dir.file("elsewhere");
    for (const fs::path& folder : { alone, withModule, elsewhere })
        ASSERT_TRUE(fs::create_directory(folder));
    fs::copy_file(PMO_RENDER_PATH, alone / "pmo-render");
    fs::copy_file(PMO_RENDER_MODEL_PATH, elsewhere / moduleName);
    fs::copy_file(PMO_RENDER_PATH, withModule / "pmo-render");
    fs::copy_file(PMO_RENDER_MODEL_PATH, withModule / moduleName);
    fs::create_symlink(withModule / "pmo-render", elsewhere / "linked-render");
    struct Case
    {
        const char* name;
        fs::path program;
        bool written;
    };
    const Case cases[] = {
        { "no module beside the program", alone / "pmo-render", false },
        { "the module beside the program", withModule / "pmo-render", true },
        { "through a link in another folder", elsewhere / "linked-render", true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string output = dir.file("x.stl");
        Launch launch;
        launch.args = { input, "-o", output };
        launch.workingFolder = elsewhere.string();
        launch.environment = { { "LD_LIBRARY_PATH", elsewhere.string() } };
        const Result result = run(c.program.string(), launch, scratch);
        if (c.written) {
            EXPECT_EQ(0, result.status) << result.err;
            EXPECT_TRUE(stlFacets(output).has_value());
        } else {
            // Said as what it is, a missing part of the installation, naming where it was looked
            // for; not as a shortage of memory.
            EXPECT_EQ(1, result.status) << result.err;
            const std::string expected = "pmo-render: the module for STL and 3MF files is missing "
                                         "(looked for "
                + (alone / moduleName).string() + ", ";
            EXPECT_EQ(expected, result.err.substr(0, expected.size())) << result.err;
            EXPECT_FALSE(fs::exists(output));
            // Every other output needs no module.
            const std::string picture = dir.file("x.png");
            launch.args = { input, "-o", picture };
            const Result drawn = run(c.program.string(), launch, scratch);
            EXPECT_EQ(0, drawn.status) << drawn.err;
            EXPECT_TRUE(fs::file_size(picture) > 8);
            fs::remove(picture);
        }
        fs::remove(output);
    }
}
