/*
 * Feeds bytes through a pipe, so that a reader given path() meets a stream that cannot seek. The
 * constructor forks a child to do the writing, because content larger than the pipe's buffer would
 * block a single process that writes before it reads.
 */
#pragma once

#include "tests/support/RecordImages.h"

#include <cstdio>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

// Writes content into the write end of a pipe from a child process, then closes it.
class PipeWriter
{
public:
    explicit PipeWriter(const Bytes& content)
    {
        int ends[2];
        if (::pipe(ends) != 0)
            return;
        readEnd_ = ends[0];
        std::fflush(nullptr);
        writer_ = ::fork();
        if (writer_ == 0) {
            ::close(ends[0]);
            std::size_t done = 0;
            while (done < content.size()) {
                const ssize_t n = ::write(ends[1], content.data() + done, content.size() - done);
                if (n <= 0)
                    ::_exit(1);
                done += static_cast<std::size_t>(n);
            }
            ::_exit(0);
        }
        ::close(ends[1]);
    }
    PipeWriter(const PipeWriter&) = delete;
    PipeWriter& operator=(const PipeWriter&) = delete;
    ~PipeWriter()
    {
        // The read end is closed before the wait: a child still blocked on a full pipe then fails
        // its write and ends, where waitpid would otherwise hang.
        if (readEnd_ >= 0)
            ::close(readEnd_);
        if (writer_ > 0) {
            int status = 0;
            ::waitpid(writer_, &status, 0);
        }
    }

    bool valid() const { return readEnd_ >= 0 && writer_ > 0; }
    std::string path() const { return "/proc/self/fd/" + std::to_string(readEnd_); }

private:
    int readEnd_ = -1;
    pid_t writer_ = -1;
};
