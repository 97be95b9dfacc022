#include "tools/PmoRender.h"

#include "commands/EInOutError.h"
#include "commands/FileErrors.h"
#include "tools/CommandListing.h"
#include "tools/DrawPicture.h"
#include "tools/InputFiles.h"
#include "tools/LogoWriter.h"
#include "tools/MeshOutput.h"
#include "tools/MessageText.h"
#include "tools/OutputFile.h"
#include "tools/OutputNames.h"
#include "tools/PngStream.h"
#include "tools/StandardStreams.h"
#include "tools/SvgWriter.h"

#include <algorithm>
#include <filesystem>
#include <new>

namespace {

// Writes the output file in the chosen format; the reason of a failure, empty on success. SVG
// and Logo text go to the file as they are made, never whole into memory.
std::string writeOutput(tpumoliste& liste, const RenderOptions& options, const std::string& output)
{
    switch (options.format) {
    case OutputFormat::png:
        drawPicture(liste, options);
        return writeStreamedOutputFile(output,
                                       [&liste](std::ostream& out) { writePng(out, liste); });
    case OutputFormat::svg:
        return writeStreamedOutputFile(output, [&liste, &options](std::ostream& out) {
            SvgWriter svg(out, options.width, options.height, options.background);
            drawPicture(liste, options, RedrawObservers { &svg, nullptr });
            svg.finish();
        });
    case OutputFormat::logo:
        return writeStreamedOutputFile(
            output, [&liste](std::ostream& out) { writeLogo(out, liste.records()); });
    case OutputFormat::obj:
    case OutputFormat::stl:
        break; // saveMesh writes these
    }
    return "nothing to write";
}

int renderOne(const RenderOptions& options, const std::string& input, const std::string& output,
              std::ostream& err)
{
    tpumoliste liste;
    const std::string error = loadCommandFile(input, liste);
    if (!error.empty()) {
        err << error << '\n';
        return kExitFileError;
    }
    if (options.format == OutputFormat::obj || options.format == OutputFormat::stl) {
        return saveMesh(liste, options, output, err);
    }
    const std::string failure = writeOutput(liste, options, output);
    if (!failure.empty()) {
        err << shownName(output) << ": cannot be written: " << failure << '\n';
        return kExitFileError;
    }
    return kExitSuccess;
}

int renderAll(const RenderOptions& options, std::ostream& err)
{
    std::error_code ec;
    if (options.outputIsFolder() && !std::filesystem::is_directory(options.output, ec)) {
        err << "pmo-render: " << shownName(options.output) << " is no existing folder\n";
        return kExitUsage;
    }
    // Refused before anything is written, so that no run half-overwrites its own inputs.
    if (const std::string collision = outputCollision(options); !collision.empty()) {
        err << "pmo-render: " << collision << '\n';
        return kExitUsage;
    }
    int status = kExitSuccess;
    for (const std::string& input : options.inputs) {
        // One bad file must not stop the others; the gravest status is the run's.
        status = std::max(status, renderOne(options, input, outputPathFor(options, input), err));
    }
    return status;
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
    return checkedOutput(out, err, kExitSuccess);
}

} // namespace

std::string loadCommandFile(const std::string& path, tpumoliste& liste)
{
    liste.dateiname = inputPathFor(path);
    try {
        // Read once: a file that cannot be read whole is refused as a missing or damaged one.
        liste.oeffnen();
    } catch (const EInOutError& e) {
        // Where the check before reading would have passed (a pipe or device, which it does not
        // read, or a file too large for the memory), the reading's own error is reported.
        std::error_code ec;
        const auto status = std::filesystem::status(liste.dateiname, ec);
        const bool special = !ec && std::filesystem::exists(status)
            && !std::filesystem::is_regular_file(status) && !std::filesystem::is_directory(status);
        if (e.ErrorCode == kOutOfMemory || special) {
            return shownName(path) + ": E/A-Fehler " + std::to_string(e.ErrorCode) + ": "
                + e.what();
        }
        if (readingForbidden(liste.dateiname)) {
            return shownName(path) + ": Dateizugriff verweigert";
        }
        return shownName(path) + ": Datei nicht vorhanden oder falsches Dateiformat!";
    }
    return {};
}

int runPmoRender(const RenderOptions& options, std::ostream& out, std::ostream& err)
{
    switch (options.mode) {
    case RenderOptions::Mode::help:
        out << usageText();
        return checkedOutput(out, err, kExitSuccess);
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
        err << "pmo-render: " << shownName(parsed.error) << "\n\n" << usageText();
        return kExitUsage;
    }
    try {
        return runPmoRender(*parsed.options, out, err);
    } catch (const std::bad_alloc&) {
        err << "pmo-render: Zu wenig Arbeitsspeicher\n";
        return kExitFileError;
    }
}
