#include "tools/PmoRender.h"

#include "commands/EInOutError.h"
#include "tools/CommandListing.h"
#include "tools/DrawPicture.h"
#include "tools/LogoWriter.h"
#include "tools/PngWriter.h"
#include "tools/SvgWriter.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// Writes text to a file; false when the file cannot be created or written completely.
bool saveText(const std::string& path, const std::string& text)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file) {
        return false;
    }
    file.write(text.data(), static_cast<std::streamsize>(text.size()));
    file.close();
    return !file.fail();
}

std::string svgText(tpumoliste& liste, const RenderOptions& options)
{
    std::ostringstream text;
    SvgWriter svg(text, options.width, options.height, options.background);
    drawPicture(liste, options, RedrawObservers { &svg, nullptr });
    svg.finish();
    return text.str();
}

std::string logoText(const tpumoliste& liste)
{
    std::ostringstream text;
    writeLogo(text, liste.records());
    return text.str();
}

bool writeOutput(tpumoliste& liste, const RenderOptions& options, const std::string& path)
{
    switch (options.format) {
    case OutputFormat::png:
        drawPicture(liste, options);
        return savePng(liste, path);
    case OutputFormat::svg:
        return saveText(path, svgText(liste, options));
    case OutputFormat::logo:
        return saveText(path, logoText(liste));
    }
    return false;
}

// DIR/NAME.ext for an input FILE/NAME.pmo.
std::string outputPathInFolder(const RenderOptions& options, const std::string& input)
{
    const std::filesystem::path stem = std::filesystem::path(input).stem();
    return options.output + stem.string() + std::string(extensionFor(options.format));
}

bool renderOne(const RenderOptions& options, const std::string& input, const std::string& output,
               std::ostream& err)
{
    tpumoliste liste;
    const std::string error = loadCommandFile(input, liste);
    if (!error.empty()) {
        err << error << '\n';
        return false;
    }
    if (!writeOutput(liste, options, output)) {
        err << output << ": cannot be written\n";
        return false;
    }
    return true;
}

int renderAll(const RenderOptions& options, std::ostream& err)
{
    if (!options.outputIsFolder()) {
        return renderOne(options, options.inputs.front(), options.output, err) ? kExitSuccess
                                                                               : kExitFileError;
    }
    std::error_code ec;
    if (!std::filesystem::is_directory(options.output, ec)) {
        err << "pmo-render: " << options.output << " is no existing folder\n";
        return kExitUsage;
    }
    bool allDone = true;
    for (const std::string& input : options.inputs) {
        // One bad file must not stop the others.
        allDone = renderOne(options, input, outputPathInFolder(options, input), err) && allDone;
    }
    return allDone ? kExitSuccess : kExitFileError;
}

int listCommands(const RenderOptions& options, std::ostream& out, std::ostream& err)
{
    tpumoliste liste;
    const std::string error = loadCommandFile(options.inputs.front(), liste);
    if (!error.empty()) {
        err << error << '\n';
        return kExitFileError;
    }
    writeCommandListing(out, liste.records(), options.decimalSeparator);
    return kExitSuccess;
}

} // namespace

std::string loadCommandFile(const std::string& path, tpumoliste& liste)
{
    liste.dateiname = path;
    if (!liste.vorhanden()) {
        return path + ": Datei nicht vorhanden oder falsches Dateiformat!";
    }
    try {
        liste.oeffnen();
    } catch (const EInOutError& e) {
        // The file can change between the check and the reading.
        return path + ": E/A-Fehler " + std::to_string(e.ErrorCode) + ": " + e.what();
    }
    return {};
}

int runPmoRender(const RenderOptions& options, std::ostream& out, std::ostream& err)
{
    switch (options.mode) {
    case RenderOptions::Mode::help:
        out << usageText();
        return kExitSuccess;
    case RenderOptions::Mode::list:
        return listCommands(options, out, err);
    case RenderOptions::Mode::render:
        return renderAll(options, err);
    }
    return kExitUsage;
}

int pmoRenderMain(int argc, const char* const* argv, std::ostream& out, std::ostream& err)
{
    const ParsedOptions parsed = parseRenderOptions(argc, argv);
    if (!parsed.options) {
        err << "pmo-render: " << parsed.error << "\n\n" << usageText();
        return kExitUsage;
    }
    return runPmoRender(*parsed.options, out, err);
}
