// Arbitrary bytes as the command line of pmo-render, the arguments separated by zero bytes,
// and at the same time as the command file it draws: parsing the options, naming the outputs,
// checking them for collisions, showing names in messages and writing the listing, SVG, Logo,
// OBJ and STL must never crash; the SVG and Logo text drawn straight from the file are those of
// the list that holds it. Shown names carry no control characters, the listing has one
// line per command, every number in the Logo text reads back finite, every OBJ line element
// joins two vertices already written, and the STL holds the facets its plan counted.
#include "files/CommandFileReader.h"
#include "commands/EInOutError.h"
#include "commands/Pumoliste_U.h"
#include "fuzz/ScratchFile.h"
#include "tools/CommandListing.h"
#include "tools/MessageText.h"
#include "tools/OutputNames.h"
#include "tools/RenderOptions.h"
#include "writers/DrawPicture.h"
#include "writers/LogoWriter.h"
#include "writers/MeshExport.h"
#include "writers/StlWriter.h"
#include "writers/SvgWriter.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::size_t kMaxInputBytes = 4096;
// Pictures beyond this are refused by nothing but memory; they add no new paths.
constexpr long long kMaxPicturePixels = 1 << 20;
// Larger models only take longer to write.
// Printable models are built only for short lists, with thick tubes on a small bed, so that
// each run stays quick.
constexpr std::size_t kMaxFuzzModelCommands = 16;

void require(bool condition)
{
    if (!condition)
        std::abort();
}

std::vector<std::string_view> splitArguments(const std::uint8_t* data, std::size_t size)
{
    const std::string_view all(reinterpret_cast<const char*>(data), size);
    std::vector<std::string_view> args;
    std::size_t start = 0;
    while (start <= all.size()) {
        const std::size_t end = std::min(all.find('\0', start), all.size());
        args.push_back(all.substr(start, end - start));
        start = end + 1;
    }
    return args;
}

void checkShown(std::string_view name)
{
    const std::string shown = shownName(name);
    for (const char c : shown) {
        const auto byte = static_cast<unsigned char>(c);
        require(byte >= 0x20 && byte != 0x7F);
    }
}

std::size_t countLines(const std::string& text)
{
    std::size_t lines = 0;
    for (const char c : text)
        lines += c == '\n';
    return lines;
}

// Every number behind a Logo command word reads back as a finite number.
void checkLogo(const std::string& text)
{
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.empty() || line[0] == ';' || line.rfind("SETPENCOLOR", 0) == 0)
            continue;
        const std::size_t space = line.find(' ');
        if (space == std::string::npos)
            continue;
        require(std::isfinite(std::strtod(line.c_str() + space + 1, nullptr)));
    }
}

// The file's records straight from the file in blocks of a few records, so that pieces end
// anywhere in a drawing.
RecordSource fileRecords(const std::string& path)
{
    return [path](const RecordSink& take) { CommandFileReader(path, 3).read(take); };
}

// Writes the listing, Logo text and SVG from the list; for a file of whole records, the Logo
// text and SVG drawn straight from the file must be the same bytes.
void writeOutputs(tpumoliste& liste, const RenderOptions& options, bool wholeRecords)
{
    std::ostringstream listing;
    writeCommandListing(listing, liste.records(), options.decimalSeparator);
    require(countLines(listing.str()) == liste.count());

    std::ostringstream logo;
    writeLogo(logo, liste.records());
    checkLogo(logo.str());
    if (wholeRecords) {
        std::ostringstream streamed;
        writeLogo(streamed, fileRecords(liste.dateiname));
        require(streamed.str() == logo.str());
    }

    if (static_cast<long long>(options.width) * options.height <= kMaxPicturePixels) {
        std::ostringstream svgText;
        SvgWriter svg(svgText, options.width, options.height, options.background);
        drawPicture(liste, options, RedrawObservers { &svg, nullptr });
        svg.finish();
        require(!svgText.str().empty());
        if (wholeRecords) {
            std::ostringstream streamedText;
            SvgWriter streamedSvg(streamedText, options.width, options.height, options.background);
            tpumoliste streamed;
            drawStreamedPicture(streamed, options, fileRecords(liste.dateiname),
                                RedrawObservers { &streamedSvg, nullptr });
            streamedSvg.finish();
            require(streamedText.str() == svgText.str());
        }
    }
}

// Every line element joins two different vertices written before it.
void checkObj(const std::string& text)
{
    std::istringstream lines(text);
    std::string line;
    unsigned long long vertices = 0;
    while (std::getline(lines, line)) {
        if (line.rfind("v ", 0) == 0) {
            ++vertices;
        } else if (line.rfind("l ", 0) == 0) {
            unsigned long long from = 0;
            unsigned long long to = 0;
            require(std::sscanf(line.c_str(), "l %llu %llu", &from, &to) == 2);
            require(from >= 1 && to >= 1 && from <= vertices && to <= vertices && from != to);
        }
    }
}

void writeModels(tpumoliste& liste, const RenderOptions& options)
{
    std::ostringstream obj;
    writeObjPath(liste, options, obj, "x.mtl");
    checkObj(obj.str());

    if (liste.count() <= kMaxFuzzModelCommands) {
        TubeSettings tubes = options;
        tubes.tube = 10;
        tubes.bed = { 60, 60, 60 };
        tubes.fixedScale = false;
        const PrintModel model = buildPrintModel(liste, options, tubes, true);
        std::ostringstream stl;
        writeStlModel(stl, model);
        require(stl.str().size() == kStlHeaderBytes + kStlFacetBytes * model.triangleCount());
        const SolidPart& part = model.solid;
        for (const auto& t : part.triangles) {
            require(t[0] < part.vertices.size() && t[1] < part.vertices.size()
                    && t[2] < part.vertices.size());
        }
        for (const auto& v : part.vertices) {
            require(std::fabs(v[0]) <= 31 && std::fabs(v[1]) <= 31 && v[2] >= 0 && v[2] <= 61);
        }
        require(part.triangleColours.size() == part.triangles.size());
        for (const std::uint32_t c : part.triangleColours) {
            require(c < part.colours.size());
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > kMaxInputBytes) {
        return 0;
    }
    const std::vector<std::string_view> args = splitArguments(data, size);
    for (const std::string_view arg : args)
        checkShown(arg);
    const ParsedOptions parsed = parseRenderOptions(args);
    checkShown(parsed.error);
    if (!parsed.options) {
        require(!parsed.error.empty());
        return 0;
    }
    const RenderOptions& options = *parsed.options;
    require(options.decimalSeparator == ',' || options.decimalSeparator == '.');
    require(options.width >= 1 && options.width <= kMaxPictureSide);
    require(options.height >= 1 && options.height <= kMaxPictureSide);
    for (const std::string& input : options.inputs)
        checkShown(outputPathFor(options, input));
    checkShown(outputCollision(options));

    static const ScratchFile scratch("fuzz_pmo_render");
    scratch.write(data, size);
    tpumoliste liste;
    liste.dateiname = scratch.path();
    try {
        liste.oeffnen();
    } catch (const EInOutError&) {
        // a last piece shorter than a record: the whole records before it are drawn
    }
    writeOutputs(liste, options, size % 24 == 0);
    if (static_cast<long long>(options.width) * options.height <= kMaxPicturePixels)
        writeModels(liste, options);
    return 0;
}
