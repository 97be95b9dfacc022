/*
 * Derives the name to save under by stripping what the chosen path shares with the folder and
 * cutting the rest at the first unwanted character; a separate check then refuses unusable
 * results.
 */
#include "commands/FileNaming.h"

#include <algorithm>
#include <cstddef>

namespace {

bool isNameCharacter(unsigned char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

// Codes below 32 are not in the stop set; everything else but name characters and "/" is.
bool isInStopSet(unsigned char c)
{
    // Bytes from 128 up are stopped too, so a UTF-8 umlaut ends the name: "Bär" becomes "B".
    return c >= 32 && !isNameCharacter(c) && c != '/';
}

std::size_t commonBeginning(std::string_view a, std::string_view b)
{
    const auto mismatch = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
    return static_cast<std::size_t>(mismatch.first - a.begin());
}

bool endsName(unsigned char c, bool resultIsEmpty)
{
    const bool laterSlash = c == '/' && !resultIsEmpty;
    return c == '\0' || laterSlash || isInStopSet(c);
}

} // namespace

std::string fileNameFromChoice(std::string_view chosen, std::string_view folder)
{
    std::string result;
    // Chosen "/home/u/a.pmo" in "/home/u" leaves "/a.pmo", and the dot cuts it to "/a".
    for (std::size_t i = commonBeginning(chosen, folder); i < chosen.size(); ++i) {
        const auto c = static_cast<unsigned char>(chosen[i]);
        if (endsName(c, result.empty())) {
            break;
        }
        result.push_back(static_cast<char>(c));
    }
    return result;
}

bool isRefusedFileName(std::string_view name, std::string_view folder)
{
    if (name.empty() || name == "/") {
        return true;
    }
    const bool folderEndsInSlash = !folder.empty() && folder.back() == '/';
    // In the root folder "/", chosen "/a" leaves "a", which is accepted.
    return name.front() != '/' && !folderEndsInSlash;
}
