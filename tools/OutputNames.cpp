#include "tools/OutputNames.h"

#include "tools/MessageText.h"

#include <filesystem>
#include <map>

namespace {

namespace fs = std::filesystem;

// One spelling for one place: absolute, without "." and "..".
std::string normalPath(const std::string& path)
{
    std::error_code ec;
    const fs::path absolute = fs::absolute(path, ec);
    return (ec ? fs::path(path) : absolute).lexically_normal().string();
}

// The same file under two names (links, "a/../b") counts as the same file.
bool sameFile(const std::string& a, const std::string& b)
{
    if (normalPath(a) == normalPath(b))
        return true;
    std::error_code ec;
    return fs::equivalent(a, b, ec) && !ec;
}

} // namespace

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
    if (options.format == OutputFormat::obj)
        files.push_back(materialPathFor(files.front()));
    return files;
}

std::string outputCollision(const RenderOptions& options)
{
    std::map<std::string, std::string> inputOf; // normal output path -> input
    for (const std::string& input : options.inputs) {
        for (const std::string& output : outputFilesFor(options, input)) {
            for (const std::string& other : options.inputs) {
                if (other != "-" && sameFile(output, other))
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
