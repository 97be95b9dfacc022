#pragma once

#include "commands/EInOutError.h"
#include "tests/support/RecordImages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

inline bool writeBytes(const std::string& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// The file's bytes, or nothing when it is no regular file or cannot be read.
inline std::optional<Bytes> readBytes(const std::string& path)
{
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The names in a folder, to see that no temporary file was left behind.
inline std::set<std::string> folderEntries(const std::string& folder)
{
    std::set<std::string> names;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        names.insert(entry.path().filename().string());
    return names;
}

// Runs body in a forked child and gives its exit status, or 1000 + the signal that ended it.
// The child only reports through that status (0 for success), so the test's assertions stay in
// the parent.
inline int runInChild(const std::function<int()>& body)
{
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        int result = 99;
        try {
            result = body();
        } catch (...) {
            result = 98;
        }
        std::fflush(nullptr);
        ::_exit(result);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return -2;
    }
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    return 1000 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

// In a child: prints why a check failed and gives its number as the exit status.
inline int childFailure(int number, const std::string& why)
{
    std::fprintf(stderr, "child check %d failed: %s\n", number, why.c_str());
    return number;
}

// Runs operation, which must fail with the command file error code and its message.
template<class Operation>
void expectFileError(Operation operation, int code, const std::string& message)
{
    try {
        operation();
        ADD_FAILURE() << "no error; expected " << code << " " << message;
    } catch (const EInOutError& e) {
        EXPECT_EQ(code, e.ErrorCode);
        EXPECT_EQ(message, e.what());
    }
}
