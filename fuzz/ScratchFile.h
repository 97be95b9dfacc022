#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include <unistd.h>

// One scratch file per process, removed at exit. In memory where the system offers a folder
// there, so that saving with its flush to disk does not slow every run down.
class ScratchFile
{
public:
    explicit ScratchFile(const char* stem)
    {
        const std::string folder = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        std::string pattern = folder + "/" + stem + "_XXXXXX";
        const int fd = ::mkstemp(pattern.data());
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
        const std::unique_ptr<std::FILE, Closer> file(std::fopen(path_.c_str(), "wb"));
        if (!file || std::fwrite(data, 1, size, file.get()) != size) {
            std::perror("scratch file");
            std::abort();
        }
    }
    const std::string& path() const { return path_; }

private:
    struct Closer
    {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };

    std::string path_;
};
