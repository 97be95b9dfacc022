/*
 * Reads an OBJ file line by line, takes three numbers from each line that starts with "v " and
 * grows one box round them, whose side lengths are the result.
 */
#include "writers/ModelExtent.h"

#include <algorithm>
#include <array>
#include <cmath>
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
    // The box starts inside out, so the first point sets both bounds on each axis: after (1, 2, 3)
    // alone, low and high are equal and each side is 0.
    std::array<double, 3> low_ { kInf, kInf, kInf };
    std::array<double, 3> high_ { -kInf, -kInf, -kInf };
    bool any_ = false;
};

} // namespace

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
        // Numbers are read with a decimal point whatever the program's global locale is.
        numbers.imbue(std::locale::classic());
        double x = 0;
        double y = 0;
        double z = 0;
        // A line with fewer than three readable numbers adds no point.
        if (numbers >> x >> y >> z)
            box.add(x, y, z);
    }
    return box.extent();
}
