#include "tools/PmoRender.h"

#include "commands/EInOutError.h"
#include "commands/FileErrors.h"
#include "files/CommandFileReader.h"
#include "files/EarlierContentNotices.h"
#include "files/SaveBackup.h"
#include "tools/CommandListing.h"
#include "tools/InputFiles.h"
#include "tools/MeshOutput.h"
#include "tools/MessageText.h"
#include "tools/OutputNames.h"
#include "tools/SolidModuleMissing.h"
#include "tools/StandardStreams.h"
#include "writers/LogoWriter.h"
#include "writers/OutputFile.h"
#include "writers/PictureFile.h"

#include <algorithm>
#include <filesystem>
#include <new>

namespace {

// A fault of the input found while its drawing is already being written: it passes the
// output's writing, which reports only its own faults, and is reported as the input's.
struct InputFault
{
    EInOutError error;
};

// The records of the opened file, read anew by every call. Faults of the reading itself leave
// as InputFault; those of whoever takes the records (the output's) leave as they are.
RecordSource recordsOf(CommandFileReader& reader)
{
    return [&reader](const RecordSink& take) {
        bool taking = false;
        try {
            reader.read([&take, &taking](const tbefehl* records, std::size_t n) {
                taking = true;
                take(records, n);
                taking = false;
            });
        } catch (const EInOutError& e) {
            if (taking)
                throw;
            throw InputFault { e };
        }
    };
}

// The records of a list that holds them all.
RecordSource recordsOf(const tpumoliste& liste)
{
    return [&liste](const RecordSink& take) { liste.records().forEachBlock(take); };
}

// Writes the drawing straight to standard output, which takes every byte as it comes.
std::string writeToStandardOutput(const RecordSource& records, const RenderOptions& options)
{
    const OutputFormatInfo& info = formatInfo(options.format);
    return writeStandardOutput([&](std::ostream& out) {
        if (info.kind == OutputFormatInfo::Kind::picture)
            writePicture(out, records, options, info.picture);
        else
            writeLogo(out, records);
    });
}

// Writes the output file of a picture or the program from the records; the reason of a failure,
// empty on success. A PNG is drawn whole before its file is touched; SVG and Logo text go to the
// file as the records come, never whole into memory. Models are written by saveMesh.
std::string writeOutput(const RecordSource& records, const RenderOptions& options,
                        const std::string& output)
{
    if (isStandardOutput(output))
        return writeToStandardOutput(records, options);
    const OutputFormatInfo& info = formatInfo(options.format);
    switch (info.kind) {
    case OutputFormatInfo::Kind::picture:
        return writePictureFile(records, options, info.picture, output);
    case OutputFormatInfo::Kind::program:
        return writeStreamedOutputFile(output,
                                       [&records](std::ostream& out) { writeLogo(out, records); });
    case OutputFormatInfo::Kind::model:
        break;
    }
    return "nothing to write";
}

bool isRegularFile(const std::string& path)
{
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

// Whether the output can be made while the input is read, without the records kept. Text goes
// to the file while the input is read, so the input must be one that can be read again (an
// output that has to be rewritten in place has its content made twice), and the output one that
// a fault found late in the input still leaves untouched: not a device or pipe, which take every
// byte at once. A picture is drawn whole before its file is touched, and a printable solid is
// made from the strokes once all records are read, then written; the path's own lines (OBJ) and
// their material file are made from the whole list.
bool streams(const RenderOptions& options, const std::string& input, const std::string& output)
{
    if (isStandardOutput(output))
        return false; // takes every byte at once, like a pipe
    const OutputFormatInfo& info = formatInfo(options.format);
    if (info.text) {
        std::error_code ec;
        const auto target = std::filesystem::status(output, ec);
        return isRegularFile(inputPathFor(input))
            && (!std::filesystem::exists(target) || std::filesystem::is_regular_file(target));
    }
    return info.kind != OutputFormatInfo::Kind::model || isSolid(options.format);
}

// The message for an input that cannot be read: its name, then why.
std::string inputFailure(const std::string& input, const EInOutError& e)
{
    // Where the check before reading would have passed (a pipe or device, which it does not
    // read, or a file too large for the memory), the reading's own error is reported.
    const std::string path = inputPathFor(input);
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    const bool special = !ec && std::filesystem::exists(status)
        && !std::filesystem::is_regular_file(status) && !std::filesystem::is_directory(status);
    if (e.ErrorCode == kOutOfMemory || e.ErrorCode == kEarlierContentKept || special) {
        return shownName(input) + ": " + codedMessage(e);
    }
    if (readingForbidden(path)) {
        return shownName(input) + ": Dateizugriff verweigert";
    }
    return shownName(input) + ": Datei nicht vorhanden oder falsches Dateiformat!";
}

// The run's status after writing the output: failure is the reason it could not be written,
// empty on success.
int outputStatus(const std::string& failure, const std::string& output, std::ostream& err)
{
    if (failure.empty())
        return kExitSuccess;
    err << shownName(output) << ": cannot be written: " << failure << '\n';
    return kExitFileError;
}

// Draws the input straight from its file, none of its records kept.
int renderStreamed(const RenderOptions& options, const std::string& input,
                   const std::string& output, std::ostream& err)
{
    std::string failure;
    try {
        // Opened first, so that a missing or unreadable input is reported before any output.
        CommandFileReader reader(openNameFor(input));
        if (isSolid(options.format))
            return saveStreamedModel(recordsOf(reader), options, output, err);
        failure = writeOutput(recordsOf(reader), options, output);
    } catch (const EInOutError& e) {
        err << inputFailure(input, e) << '\n';
        return kExitFileError;
    } catch (const InputFault& fault) {
        err << inputFailure(input, fault.error) << '\n';
        return kExitFileError;
    }
    return outputStatus(failure, output, err);
}

// Reads the whole input into a list first, then draws it.
int renderFromList(const RenderOptions& options, const std::string& input,
                   const std::string& output, std::ostream& err)
{
    tpumoliste liste;
    const std::string error = loadCommandFile(input, liste);
    if (!error.empty()) {
        err << error << '\n';
        return kExitFileError;
    }
    if (isModel(options.format))
        return saveMesh(liste, options, output, err);
    return outputStatus(writeOutput(recordsOf(liste), options, output), output, err);
}

int renderOne(const RenderOptions& options, const std::string& input, const std::string& output,
              std::ostream& err)
{
    return streams(options, input, output) ? renderStreamed(options, input, output, err)
                                           : renderFromList(options, input, output, err);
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
    liste.dateiname = openNameFor(path);
    try {
        // Read once: a file that cannot be read whole is refused as a missing or damaged one.
        liste.oeffnen();
    } catch (const EInOutError& e) {
        return inputFailure(path, e);
    }
    return {};
}

namespace {

int runMode(const RenderOptions& options, std::ostream& out, std::ostream& err)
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

// Says where the earlier content of files whose save was interrupted is kept now, each once.
void tellEarlierContent(std::ostream& err)
{
    for (const EarlierContent& found : takeEarlierContentNotices()) {
        err << shownName(found.file)
            << ": Eine Speicherung wurde unterbrochen; der frühere Inhalt steht in "
            << shownName(found.backup) << '\n';
    }
}

} // namespace

int runPmoRender(const RenderOptions& options, std::ostream& out, std::ostream& err)
{
    const int status = runMode(options, out, err);
    tellEarlierContent(err);
    return status;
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
    } catch (const SolidModuleMissing& missing) {
        err << "pmo-render: " << missing.what() << '\n';
        return kExitFileError;
    }
}
