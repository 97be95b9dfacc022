/*
 * Looks up rows of the format table by format, by exact name or by a path's ending, and builds the
 * list of names from the same rows. Searches run in table order and the first match wins.
 */
#include "writers/OutputFormats.h"

namespace {

char lower(char c)
{
    // Folds only A to Z, whatever the locale; other bytes must match exactly.
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool endsWithNoCase(std::string_view text, std::string_view suffix)
{
    // Without this the subtraction below would wrap around for a short text.
    if (suffix.size() > text.size())
        return false;
    const std::string_view tail = text.substr(text.size() - suffix.size());
    for (std::size_t i = 0; i < suffix.size(); ++i)
        if (lower(tail[i]) != lower(suffix[i]))
            return false;
    return true;
}

} // namespace

const OutputFormatInfo& formatInfo(OutputFormat format)
{
    for (const OutputFormatInfo& info : kOutputFormats)
        if (info.format == format)
            return info;
    // A value without a row gets the first one, PNG.
    return kOutputFormats.front();
}

std::optional<OutputFormat> formatNamed(std::string_view name)
{
    for (const OutputFormatInfo& info : kOutputFormats)
        if (info.name == name)
            return info.format;
    return std::nullopt;
}

std::optional<OutputFormat> formatOfPath(std::string_view path)
{
    // Unused extension slots are skipped, since an empty suffix would match every path.
    for (const OutputFormatInfo& info : kOutputFormats)
        for (const std::string_view extension : info.extensions)
            if (!extension.empty() && endsWithNoCase(path, extension))
                return info.format;
    return std::nullopt;
}

std::string formatNameList()
{
    std::string list;
    for (std::size_t i = 0; i < kOutputFormats.size(); ++i) {
        if (i > 0)
            list += i + 1 == kOutputFormats.size() ? " or " : ", ";
        list += kOutputFormats[i].name;
    }
    return list;
}
