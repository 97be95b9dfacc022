/*
 * Makes a uniquely named folder under TMPDIR, or /tmp when that is unset or empty, and deletes the
 * tree when the object ends. If creation fails the path stays empty, which valid() reports and the
 * destructor takes as nothing to remove.
 */
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include <sys/stat.h>

// A fresh folder for one test, removed with everything in it afterwards, even where the test
// took away the write permission.
class TempDir
{
public:
    TempDir()
    {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/pmo-test-XXXXXX";
        if (::mkdtemp(pattern.data()) != nullptr)
            path_ = pattern;
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    ~TempDir()
    {
        if (path_.empty())
            return;
        std::error_code ec;
        for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
            // increment() enters this folder next, so access is restored first; links are left out
            // because chmod would follow them.
            if (it->is_directory(ec) && !it->is_symlink(ec))
                ::chmod(it->path().c_str(), 0700);
        }
        ::chmod(path_.c_str(), 0700);
        std::filesystem::remove_all(path_, ec);
    }

    bool valid() const { return !path_.empty(); }
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};
