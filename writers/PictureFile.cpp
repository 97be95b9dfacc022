/*
 * Draws records as a PNG or SVG, into a file or an open stream. A PNG is encoded from a filled
 * list, while an SVG is written by an observer during the drawing itself.
 */
#include "writers/PictureFile.h"

#include "writers/DrawPicture.h"
#include "writers/OutputFile.h"
#include "writers/PngStream.h"
#include "writers/SvgWriter.h"

namespace {

void writeSvg(std::ostream& out, const RecordSource& records, const PictureSettings& settings)
{
    SvgWriter svg(out, settings.width, settings.height, settings.background);
    // A fresh list and writer for each call let a repeated run start from the beginning.
    tpumoliste liste;
    drawStreamedPicture(liste, settings, records, RedrawObservers { &svg, nullptr },
                        PictureUse::observersOnly);
    svg.finish();
}

} // namespace

std::string writePictureFile(const RecordSource& records, const PictureSettings& settings,
                             PictureFormat format, const std::string& path)
{
    if (format == PictureFormat::png) {
        // Filled before the file is opened for writing, so a repeated run of the lambda only
        // encodes again and does not read the records a second time.
        tpumoliste liste;
        drawStreamedPicture(liste, settings, records);
        return writeStreamedOutputFile(path, [&liste](std::ostream& out) { writePng(out, liste); });
    }
    return writeStreamedOutputFile(
        path, [&records, &settings](std::ostream& out) { writeSvg(out, records, settings); });
}

void writePicture(std::ostream& out, const RecordSource& records, const PictureSettings& settings,
                  PictureFormat format)
{
    if (format == PictureFormat::png) {
        tpumoliste liste;
        drawStreamedPicture(liste, settings, records);
        writePng(out, liste);
        return;
    }
    writeSvg(out, records, settings);
}
