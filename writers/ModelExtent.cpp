#include "writers/ModelExtent.h"

#include "writers/StlWriter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>

namespace {

// The box round the points seen so far.
class Box
{
public:
    void add(double x, double y, double z)
    {
        if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z))
            return;
        const std::array<double, 3> p { x, y, z };
        for (std::size_t i = 0; i < p.size(); ++i) {
            low_[i] = std::min(low_[i], p[i]);
            high_[i] = std::max(high_[i], p[i]);
        }
        any_ = true;
    }

    std::optional<ModelExtent> extent() const
    {
        if (!any_)
            return std::nullopt;
        return ModelExtent { high_[0] - low_[0], high_[1] - low_[1], high_[2] - low_[2] };
    }

private:
    static constexpr double kInf = std::numeric_limits<double>::infinity();
    std::array<double, 3> low_ { kInf, kInf, kInf };
    std::array<double, 3> high_ { -kInf, -kInf, -kInf };
    bool any_ = false;
};

float littleEndianFloat(const char* bytes)
{
    std::uint32_t bits = 0;
    for (int i = 3; i >= 0; --i)
        bits = (bits << 8) | static_cast<unsigned char>(bytes[i]);
    float value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

} // namespace

std::optional<ModelExtent> binaryStlExtent(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::array<char, kStlHeaderBytes> header {};
    if (!in.read(header.data(), header.size()))
        return std::nullopt;
    Box box;
    // Read in runs of facets: a model may have millions of them.
    constexpr std::size_t kFacetsPerRun = 4096;
    std::array<char, kFacetsPerRun * kStlFacetBytes> run {};
    while (in) {
        in.read(run.data(), run.size());
        const std::size_t facets = static_cast<std::size_t>(in.gcount()) / kStlFacetBytes;
        for (std::size_t f = 0; f < facets; ++f) {
            // Behind the normal's 12 bytes, three corners of three floats each.
            const char* corner = run.data() + f * kStlFacetBytes + 12;
            for (int c = 0; c < 3; ++c, corner += 12)
                box.add(littleEndianFloat(corner), littleEndianFloat(corner + 4),
                        littleEndianFloat(corner + 8));
        }
    }
    return box.extent();
}

std::optional<ModelExtent> objExtent(const std::string& path)
{
    std::ifstream in(path);
    if (!in)
        return std::nullopt;
    Box box;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.starts_with("v "))
            continue;
        std::istringstream numbers(line.substr(2));
        numbers.imbue(std::locale::classic());
        double x = 0;
        double y = 0;
        double z = 0;
        if (numbers >> x >> y >> z)
            box.add(x, y, z);
    }
    return box.extent();
}
