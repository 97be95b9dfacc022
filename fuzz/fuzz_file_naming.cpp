// Arbitrary chosen names and folders: the saved file must stay directly inside the folder, the
// name holds no later "/" and no NUL, and refusal happens exactly for the names that could not.
#include "commands/FileNaming.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

[[noreturn]] void fail(const char* what, std::string_view chosen, std::string_view folder,
                       std::string_view name)
{
    std::fprintf(stderr, "%s: chosen '%.*s' folder '%.*s' name '%.*s'\n", what,
                 static_cast<int>(chosen.size()), chosen.data(), static_cast<int>(folder.size()),
                 folder.data(), static_cast<int>(name.size()), name.data());
    std::abort();
}

bool isNameCharacter(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

std::string_view withoutTrailingSlashes(std::string_view path)
{
    while (!path.empty() && path.back() == '/') {
        path.remove_suffix(1);
    }
    return path;
}

// The joined path's directory part, compared without trailing slashes, must be the folder.
bool staysInFolder(std::string_view folder, std::string_view name)
{
    const std::string joined = std::string(folder) + std::string(name) + ".pmo";
    const std::size_t lastSlash = joined.rfind('/');
    const std::string_view directory = lastSlash == std::string::npos
        ? std::string_view()
        : std::string_view(joined).substr(0, lastSlash);
    return joined.compare(0, folder.size(), folder) == 0
        && withoutTrailingSlashes(directory) == withoutTrailingSlashes(folder);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The first byte splits the input into folder and chosen name; folders are absolute paths.
    if (size == 0) {
        return 0;
    }
    const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::size_t split = data[0] % (rest.size() + 1);
    const std::string folder = "/" + std::string(rest.substr(0, split));
    const std::string_view chosen = rest.substr(split);

    const std::string name = fileNameFromChoice(chosen, folder);
    if (name.find('/', 1) != std::string::npos) {
        fail("slash after the first character", chosen, folder, name);
    }
    if (name.find('\0') != std::string::npos) {
        fail("NUL in the name", chosen, folder, name);
    }
    const bool refused = isRefusedFileName(name, folder);
    const bool unsafe = name.empty() || name == "/" || !staysInFolder(folder, name);
    if (refused != unsafe) {
        fail(refused ? "safe name refused" : "unsafe name accepted", chosen, folder, name);
    }
    // A choice directly inside the folder keeps at least its first name character.
    const std::string prefix = folder + "/";
    const bool chosenInFolder = folder.back() != '/' && chosen.size() > prefix.size()
        && chosen.substr(0, prefix.size()) == prefix;
    if (chosenInFolder && isNameCharacter(chosen[prefix.size()]) && name.size() < 2) {
        fail("name inside the folder lost", chosen, folder, name);
    }
    return 0;
}
