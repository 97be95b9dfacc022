#pragma once

#include "writers/OutputFormats.h"
#include "writers/PictureSettings.h"
#include "writers/TubeSettings.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What one run of pmo-render is asked to do, as read from its command line; the picture and
// tube settings go to the writers as they are.
struct RenderOptions : PictureSettings, TubeSettings
{
    enum class Mode { render, list, help };

    Mode mode = Mode::render;
    std::vector<std::string> inputs;
    std::string output; // a file, or a folder when it ends with "/"
    OutputFormat format = OutputFormat::png; // resolved from --format or the output's extension
    char decimalSeparator = ',';

    bool outputIsFolder() const { return !output.empty() && output.back() == '/'; }
};

// The result of reading the command line: the options, or the reason why they are unusable.
struct ParsedOptions
{
    std::optional<RenderOptions> options;
    std::string error;
};

// The largest picture side accepted; keeps a mistyped size from allocating gigabytes.
inline constexpr int kMaxPictureSide = 16384;
// The thinnest tube accepted, in millimetres: thinner than any nozzle prints, and the surface
// would need billions of samples.
inline constexpr double kMinTubeDiameter = 0.1;
// The thickest tube accepted, in millimetres.
inline constexpr double kMaxTubeDiameter = 1000;
// The largest printer side accepted, in millimetres.
inline constexpr double kMaxBedSide = 100000;

ParsedOptions parseRenderOptions(const std::vector<std::string_view>& args);
ParsedOptions parseRenderOptions(int argc, const char* const* argv);

// The file name extension that goes with a format, with its dot.
inline std::string_view extensionFor(OutputFormat format)
{
    return formatInfo(format).extensions.front();
}

// The material file that goes with an output that has one (OBJ): the same name with the extension
// .mtl.
std::string materialPathFor(const std::string& objPath);

// The text printed by --help and, on a usage error, to stderr.
std::string usageText();
