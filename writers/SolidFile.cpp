/*
 * Sends a solid's bytes to its file by one of two routes: a 3MF package is gathered in memory
 * first, an STL is streamed against a size worked out from the facet count.
 */
#include "writers/SolidFile.h"

#include "writers/OutputFile.h"
#include "writers/StlWriter.h"
#include "writers/ThreeMfWriter.h"

#include <sstream>

std::string writeSolidFile(SolidFormat format, const std::string& path, std::uint64_t facets,
                           const std::function<void(std::ostream&)>& write)
{
    switch (format) {
    case SolidFormat::threeMf: {
        // The package is made whole in memory anyway; its file is written in one go.
        std::ostringstream package;
        try {
            // A ThreeMfError ends here before the file is touched.
            write(package);
        } catch (const ThreeMfError& e) {
            return e.what();
        }
        return writeOutputFile(path, package.str());
    }
    case SolidFormat::stl:
        // For 12 facets the size passed is 84 + 50 * 12 = 684 bytes.
        return writeStreamedOutputFile(path, kStlHeaderBytes + kStlFacetBytes * facets, write);
    case SolidFormat::none:
        break;
    }
    return "nothing to write";
}
