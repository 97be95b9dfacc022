#pragma once

#include "writers/PictureFile.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

// Every output the program writes, once: pmo-render's --format, its reading of an output's
// extension and its folder mode, and the window's export dialogs all read this table. A new
// format is a row here and its writer.
enum class OutputFormat { png, svg, logo, obj, stl, threeMf };

struct OutputFormatInfo
{
    // What the output is: a picture of the drawing, its commands as a program, or its 3D path
    // as a model.
    enum class Kind { picture, program, model };

    OutputFormat format;
    std::string_view name; // as --format takes it
    // Extensions recognised on a name, without regard to case; the first is given to new names.
    std::array<std::string_view, 2> extensions;
    Kind kind;
    // The window's export dialog offers it with this filter, in the order of place (1 first);
    // place 0: not offered.
    std::string_view dialogFilter;
    int place;
    PictureFormat picture = PictureFormat::png; // for pictures: how the picture file is written
};

inline constexpr std::array<OutputFormatInfo, 6> kOutputFormats = { {
    { OutputFormat::png,
      "png",
      { ".png", {} },
      OutputFormatInfo::Kind::picture,
      "PNG-Bild (*.png)",
      1,
      PictureFormat::png },
    { OutputFormat::svg,
      "svg",
      { ".svg", {} },
      OutputFormatInfo::Kind::picture,
      "SVG-Grafik (*.svg)",
      2,
      PictureFormat::svg },
    { OutputFormat::logo, "logo", { ".logo", ".lgo" }, OutputFormatInfo::Kind::program, {}, 0 },
    { OutputFormat::obj,
      "obj",
      { ".obj", {} },
      OutputFormatInfo::Kind::model,
      "OBJ-Modell (*.obj)",
      3 },
    { OutputFormat::stl,
      "stl",
      { ".stl", {} },
      OutputFormatInfo::Kind::model,
      "STL-Modell (*.stl)",
      1 },
    { OutputFormat::threeMf,
      "3mf",
      { ".3mf", {} },
      OutputFormatInfo::Kind::model,
      "3MF-Modell (*.3mf)",
      2 },
} };

const OutputFormatInfo& formatInfo(OutputFormat format);
// The format of that --format name.
std::optional<OutputFormat> formatNamed(std::string_view name);
// The format whose extension the path ends with.
std::optional<OutputFormat> formatOfPath(std::string_view path);
// "png, svg, logo, obj, stl or 3mf": every name, for messages.
std::string formatNameList();
// Whether the format is made from the drawing's 3D path rather than its picture.
inline bool isModel(OutputFormat format)
{
    return formatInfo(format).kind == OutputFormatInfo::Kind::model;
}
