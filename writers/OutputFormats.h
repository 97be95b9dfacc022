#pragma once

#include "writers/PictureFile.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

// Every output the program writes, once: pmo-render's --format, its reading of an output's
// extension, its folder mode and how it writes each output, and the window's export dialogs all
// read this table. A new format is a row here and its writer.
enum class OutputFormat { png, svg, logo, obj, stl, threeMf };

// How a printable solid is written to its file.
enum class SolidFormat { none, stl, threeMf };

struct OutputFormatInfo
{
    // What the output is: a picture of the drawing, its commands as a program, or its 3D path
    // as a model.
    enum class Kind { picture, program, model };

    OutputFormat format;
    std::string_view name; // as --format takes it
    std::string_view title; // as messages name it
    // Extensions recognised on a name, without regard to case; the first is given to new names.
    std::array<std::string_view, 2> extensions;
    Kind kind;
    // The window's export dialog offers it with this filter, in the order of place (1 first);
    // place 0: not offered.
    std::string_view dialogFilter = {};
    int place = 0;
    PictureFormat picture = PictureFormat::png; // for pictures: how the picture file is written
    // Text that goes out as the records come, so that standard output can take it; the other
    // outputs are made whole first.
    bool text = false;
    // For models: a printable solid of round tubes along the path, written so; none: the path's
    // own lines, with a material file (OBJ).
    SolidFormat solid = SolidFormat::none;
    bool colours = false; // for solids: each facet keeps the pen colour of its tube
    bool materialFile = false; // a material file (.mtl) is written beside it
};

inline constexpr std::array<OutputFormatInfo, 6> kOutputFormats = { {
    { .format = OutputFormat::png,
      .name = "png",
      .title = "PNG",
      .extensions = { ".png", {} },
      .kind = OutputFormatInfo::Kind::picture,
      .dialogFilter = "PNG-Bild (*.png)",
      .place = 1,
      .picture = PictureFormat::png },
    { .format = OutputFormat::svg,
      .name = "svg",
      .title = "SVG",
      .extensions = { ".svg", {} },
      .kind = OutputFormatInfo::Kind::picture,
      .dialogFilter = "SVG-Grafik (*.svg)",
      .place = 2,
      .picture = PictureFormat::svg,
      .text = true },
    { .format = OutputFormat::logo,
      .name = "logo",
      .title = "Logo",
      .extensions = { ".logo", ".lgo" },
      .kind = OutputFormatInfo::Kind::program,
      .text = true },
    { .format = OutputFormat::obj,
      .name = "obj",
      .title = "OBJ",
      .extensions = { ".obj", {} },
      .kind = OutputFormatInfo::Kind::model,
      .dialogFilter = "OBJ-Modell (*.obj)",
      .place = 3,
      .materialFile = true },
    { .format = OutputFormat::stl,
      .name = "stl",
      .title = "STL",
      .extensions = { ".stl", {} },
      .kind = OutputFormatInfo::Kind::model,
      .dialogFilter = "STL-Modell (*.stl)",
      .place = 1,
      .solid = SolidFormat::stl },
    { .format = OutputFormat::threeMf,
      .name = "3mf",
      .title = "3MF",
      .extensions = { ".3mf", {} },
      .kind = OutputFormatInfo::Kind::model,
      .dialogFilter = "3MF-Modell (*.3mf)",
      .place = 2,
      .solid = SolidFormat::threeMf,
      .colours = true },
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
// Whether the format is a printable solid, made from tubes along the path.
inline bool isSolid(OutputFormat format)
{
    return formatInfo(format).solid != SolidFormat::none;
}
