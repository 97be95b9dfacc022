#include "writers/PrintModelFile.h"

#include "writers/OutputFile.h"
#include "writers/StlWriter.h"
#include "writers/ThreeMfWriter.h"

#include <cstdint>
#include <sstream>

std::string writePrintModelFile(const PrintModel& model, SolidFormat format,
                                const std::string& path)
{
    switch (format) {
    case SolidFormat::threeMf: {
        // The package is made whole in memory anyway; its file is written in one go.
        std::ostringstream package;
        try {
            write3mfModel(package, model);
        } catch (const ThreeMfError& e) {
            return e.what();
        }
        return writeOutputFile(path, package.str());
    }
    case SolidFormat::stl: {
        const std::uint64_t size = kStlHeaderBytes + kStlFacetBytes * model.triangleCount();
        return writeStreamedOutputFile(path, size,
                                       [&](std::ostream& out) { writeStlModel(out, model); });
    }
    case SolidFormat::none:
        break;
    }
    return "nothing to write";
}
