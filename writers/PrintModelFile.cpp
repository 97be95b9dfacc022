/*
 * Picks the 3MF or STL writer by format and passes it to writeSolidFile as a callback on the
 * stream.
 */
#include "writers/PrintModelFile.h"

#include "writers/SolidFile.h"

void writeSolidBytes(std::ostream& out, const PrintModel& model, SolidFormat format)
{
    switch (format) {
    case SolidFormat::threeMf:
        write3mfModel(out, model);
        break;
    case SolidFormat::stl:
        writeStlModel(out, model);
        break;
    case SolidFormat::none:
        break;
    }
}

std::string writePrintModelFile(const PrintModel& model, SolidFormat format,
                                const std::string& path)
{
    // The format goes both to writeSolidFile and into the callback; the two must stay the same.
    return writeSolidFile(format, path, model.triangleCount(),
                          [&](std::ostream& out) { writeSolidBytes(out, model, format); });
}
