/*
 * Hands the content over in one piece and turns an EInOutError into text with its code and
 * message, so callers test a string instead of catching it.
 */
#include "tools/OutputFile.h"

#include "commands/EInOutError.h"
#include "commands/FileReplacement.h"

std::string writeOutputFile(const std::string& path, std::string_view content)
{
    try {
        replaceFileContent(path, content.size(), [content](const ContentSink& write) {
            write(reinterpret_cast<const unsigned char*>(content.data()), content.size());
        });
    } catch (const EInOutError& e) {
        return "E/A-Fehler " + std::to_string(e.ErrorCode) + ": " + e.what();
    }
    return {};
}
