#include "tools/OutputNames.h"

#include "tools/MessageText.h"

#include <filesystem>
#include <map>
#include <optional>

#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// One spelling for one place: absolute, without "." and "..".
std::string normalPath(const std::string& path)
{
    std::error_code ec;
    const fs::path absolute = fs::absolute(path, ec);
    return (ec ? fs::path(path) : absolute).lexically_normal().string();
}

// The regular file behind an input or output, "-" and standard output included, found by
// descriptor so that a pipe's name in /proc is never taken for a file.
std::optional<struct stat> regularFile(const std::string& path, int standardStream)
{
    struct stat st = {};
    const bool found
        = standardStream >= 0 ? ::fstat(standardStream, &st) == 0 : ::stat(path.c_str(), &st) == 0;
    if (!found || !S_ISREG(st.st_mode))
        return std::nullopt;
    return st;
}

// The same file under two names (links, "a/../b", standard input or output) counts as the
// same file.
bool sameFile(const std::string& output, const std::string& input)
{
    const bool fromStdin = input == "-";
    const bool toStdout = isStandardOutput(output);
    if (!fromStdin && !toStdout && normalPath(output) == normalPath(input))
        return true;
    const auto a = regularFile(output, toStdout ? STDOUT_FILENO : -1);
    const auto b = regularFile(input, fromStdin ? STDIN_FILENO : -1);
    return a && b && a->st_dev == b->st_dev && a->st_ino == b->st_ino;
}

} // namespace

bool isStandardOutput(const std::string& output)
{
    return output == "-" || output == "/dev/stdout";
}

std::string outputPathFor(const RenderOptions& options, const std::string& input)
{
    if (!options.outputIsFolder())
        return options.output;
    const fs::path stem = fs::path(input).stem();
    return options.output + stem.string() + std::string(extensionFor(options.format));
}

std::vector<std::string> outputFilesFor(const RenderOptions& options, const std::string& input)
{
    std::vector<std::string> files { outputPathFor(options, input) };
    if (formatInfo(options.format).materialFile)
        files.push_back(materialPathFor(files.front()));
    return files;
}

std::string outputCollision(const RenderOptions& options)
{
    std::map<std::string, std::string> inputOf; // normal output path -> input
    for (const std::string& input : options.inputs) {
        for (const std::string& output : outputFilesFor(options, input)) {
            for (const std::string& other : options.inputs) {
                if (sameFile(output, other))
                    return shownName(output) + " is the input " + shownName(other)
                        + "; it would be overwritten";
            }
            const auto [at, added] = inputOf.emplace(normalPath(output), input);
            if (!added)
                return shownName(at->second) + " and " + shownName(input)
                    + " would both be written to " + shownName(output);
        }
    }
    return {};
}
