/*
 * Writes output to files or standard output and turns failures into text for the caller. The
 * streaming functions wrap the caller's write function in streamInto, which gives it an ostream
 * whose bytes go through a buffer to a sink. For files that sink comes from the replacement
 * functions, for standard output it is writeToStandardOutput. Errors travel up as exceptions
 * through the stream and become a returned reason in the outermost function; exceptions of other
 * types pass on to the caller.
 */
#include "writers/OutputFile.h"

#include "commands/EInOutError.h"
#include "commands/FileErrors.h"
#include "files/FileReplacement.h"
#include "files/PairReplacementError.h"
#include "writers/SinkBuffer.h"

#include <cerrno>

#include <unistd.h>

namespace {

// Hands what write streams to the sink through a buffer, so that many small writes cost few
// system calls.
void streamInto(const ContentSink& sink, const std::function<void(std::ostream&)>& write)
{
    SinkBuffer buffer(sink);
    std::ostream out(&buffer);
    // A failing write then leaves with its own error, not a short count.
    out.exceptions(std::ios::badbit);
    write(out);
    // Flushed here, while badbit still throws, so that a failure on the last buffered bytes
    // reaches the caller as well.
    out.flush();
}

std::string failureText(const EInOutError& e)
{
    return codedMessage(e);
}

// Hands every piece to standard output as it comes.
void writeToStandardOutput(const unsigned char* data, std::size_t size)
{
    while (size > 0) {
        // write may take fewer bytes than offered: if 4 of 10 go out, the next round offers the
        // remaining 6.
        const ssize_t n = ::write(STDOUT_FILENO, data, size);
        // A signal came before any byte was taken, so the same piece is offered again.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw errnoError(errno);
        // No progress without an error would repeat forever, so it is reported as a full disk.
        if (n == 0)
            throw errorWithCode(kDiskFull);
        data += n;
        size -= static_cast<std::size_t>(n);
    }
}

} // namespace

std::string writeOutputFile(const std::string& path, std::string_view content)
{
    try {
        replaceFileContent(path, content.size(), [content](const ContentSink& write) {
            write(reinterpret_cast<const unsigned char*>(content.data()), content.size());
        });
    } catch (const EInOutError& e) {
        return failureText(e);
    }
    return {};
}

std::string writeStreamedOutputFile(const std::string& path, std::uint64_t size,
                                    const std::function<void(std::ostream&)>& write)
{
    try {
        replaceFileContent(path, size,
                           [&write](const ContentSink& sink) { streamInto(sink, write); });
    } catch (const EInOutError& e) {
        return failureText(e);
    }
    return {};
}

std::string writeStreamedOutputFile(const std::string& path,
                                    const std::function<void(std::ostream&)>& write)
{
    try {
        replaceFileContent(path, [&write](const ContentSink& sink) { streamInto(sink, write); });
    } catch (const EInOutError& e) {
        return failureText(e);
    }
    return {};
}

PairFailure writeOutputFilePair(const std::string& first,
                                const std::function<void(std::ostream&)>& writeFirst,
                                const std::string& second,
                                const std::function<void(std::ostream&)>& writeSecond)
{
    try {
        replaceFilePair(
            first, [&writeFirst](const ContentSink& sink) { streamInto(sink, writeFirst); }, second,
            [&writeSecond](const ContentSink& sink) { streamInto(sink, writeSecond); });
    } catch (const PairReplacementError& e) {
        // The error itself says which of the two files it concerns, which the caller could not
        // tell from the reason alone.
        return { e.path(), failureText(e) };
    }
    return {};
}

// Nothing is replaced here, so bytes passed on before a failure stay written although a reason is
// returned.
std::string writeStandardOutput(const std::function<void(std::ostream&)>& write)
{
    try {
        streamInto(writeToStandardOutput, write);
    } catch (const EInOutError& e) {
        return failureText(e);
    }
    return {};
}
