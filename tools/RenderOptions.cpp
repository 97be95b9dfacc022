/*
 * Turns the command line into a checked RenderOptions or the text of the first error.
 * parseRenderOptions walks the arguments once from left to right, sets flags and inputs itself and
 * hands each option's value to applyValueOption, whose small parsers store a value only when all
 * of it is valid. finish runs last, because whether an output, a format or a tube fits depends on
 * options that may come in either order. Until then the format travels beside the options as an
 * optional, so that "not given" stays distinct from a default. The result holds either options or
 * an error text, and the caller tells them apart by whether options is set.
 */
#include "tools/RenderOptions.h"

#include "commands/ColourNames.h"

#include <array>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <limits>
#include <utility>
#include <vector>

namespace {

// Options that take a value; everything else starting with "-" is a flag or unknown.
constexpr std::array<std::string_view, 9> kValueOptions = {
    "-o",      "--size", "--view", "--background", "--format", "--decimal-separator",
    "--scale", "--tube", "--bed",
};

// Compares whole names, so an abbreviation such as "--siz" is unknown. "--output" is not in the
// table and must have been turned into "-o" by the caller. A name added to the table also needs
// its branch in applyValueOption, which otherwise drops the value without an error.
bool takesValue(std::string_view option)
{
    for (const std::string_view name : kValueOptions) {
        if (name == option) {
            return true;
        }
    }
    return false;
}

// Reads one side of a picture, 1 to kMaxPictureSide. from_chars stops at the first character it
// cannot use, so "12px" leaves rest short of end and is refused; an empty text, a leading "+" and
// a number too large for int are refused as well.
std::optional<int> parseSide(std::string_view text)
{
    int value = 0;
    const char* const end = text.data() + text.size();
    const auto [rest, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || rest != end || value < 1 || value > kMaxPictureSide) {
        return std::nullopt;
    }
    return value;
}

// Also the number reader behind parseLength. from_chars ignores the locale, so the decimal
// separator here is the point whatever the system's language: "1.5" is read whole, while "1,5"
// stops at the comma and is refused.
std::optional<double> parseAngle(std::string_view text)
{
    double value = 0;
    const char* const end = text.data() + text.size();
    const auto [rest, ec] = std::from_chars(text.data(), end, value);
    // from_chars takes "inf" and "nan" as numbers without an error, so these have to be refused
    // separately.
    if (ec != std::errc() || rest != end || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

// A length in millimetres: finite, above zero and at most limit.
std::optional<double> parseLength(std::string_view text, double limit)
{
    const std::optional<double> value = parseAngle(text);
    if (!value || !(*value > 0) || *value > limit) {
        return std::nullopt;
    }
    return value;
}

// Splits at the first "x": "378x436" gives 378 and 436, while "1x2x3" leaves "2x3" for the height,
// which parseSide refuses. The options are touched only after both sides are valid.
bool parseSize(std::string_view text, RenderOptions& options)
{
    const std::size_t x = text.find('x');
    if (x == std::string_view::npos) {
        return false;
    }
    const std::optional<int> w = parseSide(text.substr(0, x));
    const std::optional<int> h = parseSide(text.substr(x + 1));
    if (!w || !h) {
        return false;
    }
    options.width = *w;
    options.height = *h;
    return true;
}

// The printer's space: one side for a cube, or WIDTHxDEPTHxHEIGHT, each above the tube.
bool parseBed(std::string_view text, RenderOptions& options)
{
    // Reads one side per round and cuts it off the front of text. Whether the sides exceed the
    // tube is left to tubeFitsBed, since --tube may still follow.
    std::array<double, 3> sides {};
    std::size_t count = 0;
    while (count < sides.size()) {
        const std::size_t x = text.find('x');
        // For the last side x is npos, and substr then takes all the remaining text.
        const std::optional<double> side = parseLength(text.substr(0, x), kMaxBedSide);
        if (!side) {
            return false;
        }
        sides[count++] = *side;
        if (x == std::string_view::npos) {
            break;
        }
        text = text.substr(x + 1);
        // An "x" after the third side means that more follows: "1x2x3x4" is refused here. Without
        // this check the loop would end with three sides and ignore the rest.
        if (count == sides.size()) {
            return false;
        }
    }
    // "180" becomes 180 by 180 by 180. Two sides, as in "200x180", leave count at 2 and are
    // refused, because the height would be a guess.
    if (count == 1) {
        sides = { sides[0], sides[0], sides[0] };
    } else if (count != 3) {
        return false;
    }
    options.bed = sides;
    return true;
}

bool parseView(std::string_view text, RenderOptions& options)
{
    std::array<double, 3> angles {};
    for (std::size_t i = 0; i < angles.size(); ++i) {
        const bool last = i + 1 == angles.size();
        const std::size_t comma = text.find(',');
        // A comma must follow the first two angles and none the third. "1,2" fails in the second
        // round, where the comma is missing, and "1,2,3,4" in the third, where there is one too
        // many.
        if (last != (comma == std::string_view::npos)) {
            return false;
        }
        const std::optional<double> angle = parseAngle(text.substr(0, comma));
        if (!angle) {
            return false;
        }
        angles[i] = *angle;
        text = last ? std::string_view() : text.substr(comma + 1);
    }
    options.viewX = angles[0];
    options.viewY = angles[1];
    options.viewZ = angles[2];
    return true;
}

// The two separators a number can be read back with.
bool parseSeparator(std::string_view text, RenderOptions& options)
{
    if (text != "," && text != ".") {
        return false;
    }
    options.decimalSeparator = text[0];
    return true;
}

ParsedOptions failure(std::string message)
{
    return ParsedOptions { std::nullopt, std::move(message) };
}

// Applies one option with its value; returns an error text, empty on success.
std::string applyValueOption(std::string_view name, std::string_view value, RenderOptions& options,
                             std::optional<OutputFormat>& format)
{
    if (name == "-o") {
        // An empty value passes here; finish refuses an empty output when something is to be
        // drawn. A repeated option overwrites the earlier value, so the last one counts.
        options.output = std::string(value);
    } else if (name == "--size") {
        if (!parseSize(value, options)) {
            return "--size wants WIDTHxHEIGHT, each 1 to " + std::to_string(kMaxPictureSide)
                + ", not \"" + std::string(value) + "\"";
        }
    } else if (name == "--view") {
        if (!parseView(value, options)) {
            return "--view wants three finite angles X,Y,Z, not \"" + std::string(value) + "\"";
        }
    } else if (name == "--background") {
        const std::optional<TColor> colour = colourFromName(value);
        if (!colour) {
            return "unknown colour \"" + std::string(value) + "\"";
        }
        options.background = *colour;
    } else if (name == "--format") {
        format = formatNamed(value);
        if (!format) {
            return "--format wants " + formatNameList() + ", not \"" + std::string(value) + "\"";
        }
    } else if (name == "--scale") {
        // The largest double as limit leaves only the conditions that the scale is finite and
        // above zero.
        const std::optional<double> scale = parseLength(value, std::numeric_limits<double>::max());
        if (!scale) {
            return "--scale wants millimetres per turtle unit above 0, not \"" + std::string(value)
                + "\"";
        }
        options.scale = *scale;
        // Records that the scale was asked for, as the value alone cannot show whether it is the
        // default.
        options.fixedScale = true;
    } else if (name == "--bed") {
        if (!parseBed(value, options)) {
            return "--bed wants the printer's space in millimetres, SIDE or WIDTHxDEPTHxHEIGHT, "
                   "each above 0 and at most "
                + std::to_string(static_cast<int>(kMaxBedSide)) + ", not \"" + std::string(value)
                + "\"";
        }
    } else if (name == "--tube") {
        const std::optional<double> tube = parseLength(value, kMaxTubeDiameter);
        // parseLength checks only above zero and the upper limit, so the smallest diameter is
        // checked here: 0.05 gets through parseLength and is refused when the minimum is 0.1.
        if (!tube || *tube < kMinTubeDiameter) {
            // The lower bound in this text is written by hand; a new kMinTubeDiameter must be
            // written here too.
            return "--tube wants a diameter in millimetres from 0.1 to "
                + std::to_string(static_cast<int>(kMaxTubeDiameter)) + ", not \""
                + std::string(value) + "\"";
        }
        options.tube = *tube;
    } else if (name == "--decimal-separator") {
        if (!parseSeparator(value, options)) {
            return "--decimal-separator wants \",\" or \".\", not \"" + std::string(value) + "\"";
        }
    }
    return {};
}

constexpr std::string_view kTubeBeyondBed = "the bed must be wider than the tube (--bed, --tube)";

// Whether a printable model's tube leaves room on the bed; other formats do not ask.
bool tubeFitsBed(const RenderOptions& options)
{
    // Reads options.format, so finish must settle the format before calling this.
    if (!isSolid(options.format)) {
        return true;
    }
    for (const double side : options.bed) {
        // Equality is refused too: a tube of 2 on a bed of 180x180x2 does not fit, as the height
        // counts like the other sides.
        if (side <= options.tube) {
            return false;
        }
    }
    return true;
}

// "a, b or c".
std::string listed(const std::vector<std::string>& items)
{
    std::string list;
    // Three items give "a, b or c": a comma before the second, " or " before the last. A single
    // item stands alone, and an empty list gives an empty text.
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0)
            list += i + 1 == items.size() ? " or " : ", ";
        list += items[i];
    }
    return list;
}

// "OUT.png, OUT.svg, ...": a name for each output file, and the folder.
std::string outputExamples()
{
    // Built from kOutputFormats, so a new format shows up in the error texts by itself, provided
    // its entry has at least one extension for front(). usageText names the formats by hand.
    std::vector<std::string> examples;
    for (const OutputFormatInfo& info : kOutputFormats)
        examples.push_back(std::string("OUT").append(info.extensions.front()));
    examples.emplace_back("FOLDER/");
    return listed(examples);
}

// "SVG or Logo": the formats that standard output takes.
std::string textFormats()
{
    std::vector<std::string> titles;
    for (const OutputFormatInfo& info : kOutputFormats)
        if (info.text)
            titles.emplace_back(info.title);
    return listed(titles);
}

// Checks the combination of options and settles the output format.
std::string finish(RenderOptions& options, std::optional<OutputFormat> format)
{
    // Help comes before every other check, so that "--help" works without a file or an output.
    if (options.mode == RenderOptions::Mode::help) {
        return {};
    }
    if (options.inputs.empty()) {
        return "no command file given";
    }
    // The listing goes to the run's own output stream, so this mode returns before -o, --format
    // and the bed are looked at.
    if (options.mode == RenderOptions::Mode::list) {
        if (options.inputs.size() != 1) {
            return "--list takes exactly one command file";
        }
        return {};
    }
    if (options.output.empty()) {
        return "no output given (-o " + outputExamples() + ")";
    }
    // A folder's name tells no format, so without --format it is PNG. This branch also comes
    // before the check for several inputs, which only a folder can take.
    if (options.outputIsFolder()) {
        options.format = format.value_or(OutputFormat::png);
        return tubeFitsBed(options) ? std::string() : std::string(kTubeBeyondBed);
    }
    if (options.inputs.size() > 1) {
        return "several command files need an output folder ending in \"/\"";
    }
    // A given --format wins over the extension: "-o a.txt --format svg" writes SVG.
    if (!format) {
        format = formatOfPath(options.output);
    }
    if (!format) {
        return "cannot tell the format from \"" + options.output + "\"; use --format";
    }
    options.format = *format;
    if (!tubeFitsBed(options)) {
        return std::string(kTubeBeyondBed);
    }
    const OutputFormatInfo& info = formatInfo(options.format);
    if (options.output == "-" && !info.text) {
        return "-o - writes " + textFormats()
            + " text to standard output; name a file for other formats";
    }
    const std::string example = std::string("OUT").append(info.extensions.front());
    // Standard output has no place beside it: the material path would come out as
    // "/dev/stdout.mtl".
    if (options.output == "/dev/stdout" && info.materialFile) {
        return "an " + std::string(info.title)
            + " output needs its material file beside it; name a file " + example;
    }
    // With "--format obj -o a.mtl" the material path is "a.mtl" again, and both contents would go
    // to one file.
    if (info.materialFile && materialPathFor(options.output) == options.output) {
        return "the " + std::string(info.title) + " output \"" + options.output
            + "\" would be its own material file; name it " + example;
    }
    return {};
}

} // namespace

// Read by hand on purpose: CLI11 and cxxopts also take bundled short options, values attached to
// "-o" and flags with values, word their own errors and report an unknown option before an
// earlier bad value (CLI11 even gives an empty "--size=" the next argument); refusing all that
// took a second pass over the arguments, longer than this loop.
ParsedOptions parseRenderOptions(const std::vector<std::string_view>& args)
{
    RenderOptions options;
    std::optional<OutputFormat> format;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string_view arg = args[i];
        // A lone "-" is an input, standard input. The empty test must stand before arg[0], which
        // an empty view does not have. After "--" even "-x.pmo" is an input.
        if (optionsEnded || arg.empty() || arg[0] != '-' || arg == "-") {
            options.inputs.emplace_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "--help" || arg == "-h") {
            options.mode = RenderOptions::Mode::help;
        } else if (arg == "--list") {
            // Help wins in either order: "--list --help" overwrites the mode, and "--help --list"
            // keeps it.
            if (options.mode != RenderOptions::Mode::help) {
                options.mode = RenderOptions::Mode::list;
            }
        } else if (arg == "--no-glyph") {
            options.glyph = false;
        } else if (arg == "--no-orient") {
            options.orient = false;
        } else {
            std::optional<std::string_view> value;
            const std::size_t equals = arg.find('=');
            // Only long options are split at "=": "--size=100x200" gives the name and its value,
            // and "--size=" an empty value. "-o=a.png" stays whole and is refused as unknown, as
            // is a flag with a value such as "--list=x".
            if (arg.starts_with("--") && equals != std::string_view::npos) {
                value = arg.substr(equals + 1);
                arg = arg.substr(0, equals);
            }
            if (arg == "--output") {
                arg = "-o";
            }
            if (!takesValue(arg)) {
                // Quotes args[i], the argument as typed, because arg may have lost its value or
                // been renamed by now.
                return failure("unknown option " + std::string(args[i]));
            }
            if (!value) {
                if (i + 1 == args.size()) {
                    return failure(std::string(arg) + " needs a value");
                }
                // The next argument is the value whatever it looks like, so that "--view -30,0,0"
                // works; "-o --list" likewise names an output "--list". Advancing i keeps the loop
                // from reading the value again as an option or input.
                value = args[++i];
            }
            std::string error = applyValueOption(arg, *value, options, format);
            if (!error.empty()) {
                return failure(std::move(error));
            }
        }
    }
    // Reached only when each option was valid by itself, so a bad value is reported even beside
    // --help.
    std::string error = finish(options, format);
    if (!error.empty()) {
        return failure(std::move(error));
    }
    return ParsedOptions { std::move(options), {} };
}

// Starts at 1 because argv[0] is the program's name. The views point into argv and copy nothing.
ParsedOptions parseRenderOptions(int argc, const char* const* argv)
{
    std::vector<std::string_view> args;
    for (int i = 1; i < argc; ++i) {
        args.emplace_back(argv[i]);
    }
    return parseRenderOptions(args);
}

// Replaces the last extension only, or appends one where there is none: "a.b.obj" becomes
// "a.b.mtl" and "model" becomes "model.mtl". finish and outputFilesFor both rely on it, so that
// the check and the list of written files agree on the name.
std::string materialPathFor(const std::string& objPath)
{
    return std::filesystem::path(objPath).replace_extension(".mtl").string();
}

// The usage text names the default size in words; a new default must be written there too.
static_assert(kPictureWidth == 378 && kPictureHeight == 436);

// Goes to the output stream for --help and follows the message on the error stream for a usage
// error. Formats, limits and defaults are written by hand, and only the picture size is guarded by
// the assertion above; a change to the scale, tube or bed must be carried over here.
std::string usageText()
{
    return "Usage: pmo-render [OPTIONS] FILE.pmo -o "
           "OUT.png|OUT.svg|OUT.logo|OUT.obj|OUT.stl|OUT.3mf\n"
           "       pmo-render [OPTIONS] FILE.pmo... -o FOLDER/\n"
           "       pmo-render --list [--decimal-separator C] FILE.pmo\n"
           "\n"
           "Draws a Zozazurozi command file as the program's window shows it after opening it.\n"
           "FILE.pmo \"-\" reads standard input.\n"
           "\n"
           "  -o, --output OUT          output file, or an existing folder ending in \"/\"\n"
           "                            (each FILE.pmo becomes FOLDER/FILE.png, .svg, .logo,\n"
           "                            .obj, .stl or .3mf)\n"
           "  --format png|svg|logo|obj|stl|3mf\n"
           "                            output format (default: from the output's extension;\n"
           "                            png for a folder); obj writes the 3D path with a\n"
           "                            material file OUT.mtl beside it; stl and 3mf a solid\n"
           "                            for printing, 3mf with one object per pen colour\n"
           "  --size WxH                picture size in pixels (default 378x436)\n"
           "  --view X,Y,Z              view rotation about the x, y and z axes in degrees\n"
           "                            (default 0,0,0)\n"
           "  --background COLOUR       background colour, a name like clAqua or $00C0DCC0\n"
           "                            (default clWhite)\n"
           "  --no-glyph                leave out the turtle glyph\n"
           "  --scale S                 stl, 3mf: millimetres per turtle unit, kept even when\n"
           "                            the model is larger than the bed (default: 0.25, less\n"
           "                            when needed to fit the bed)\n"
           "  --tube D                  stl, 3mf: tube diameter in millimetres, 0.1 to 1000\n"
           "                            (default 2)\n"
           "  --bed B or WxDxH          stl, 3mf: the printer's space in millimetres\n"
           "                            (default 180)\n"
           "  --no-orient               stl, 3mf: keep the view's orientation instead of\n"
           "                            laying the drawing down flat\n"
           "  --list                    print the command table, cells separated by tabs\n"
           "  --decimal-separator C     decimal separator of --list, \",\" (default) or \".\"\n"
           "  -h, --help                show this text\n"
           "\n"
           "Exit status: 0 success, 1 a file could not be read or written or a drawing has no\n"
           "line to print, 2 usage error or\n"
           "an output refused (outputs that would overwrite each other or an input, an STL of\n"
           "more than 2^31 facets).\n";
}
