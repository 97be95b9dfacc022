#include "writers/TubeMesh.h"

#include <cmath>
#include <numbers>

namespace {

tvektor plus(const tvektor& a, const tvektor& b)
{
    return { a.x + b.x, a.y + b.y, a.z + b.z };
}

tvektor minus(const tvektor& a, const tvektor& b)
{
    return { a.x - b.x, a.y - b.y, a.z - b.z };
}

tvektor times(const tvektor& v, double k)
{
    return { v.x * k, v.y * k, v.z * k };
}

tvektor cross(const tvektor& a, const tvektor& b)
{
    return { a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x };
}

double dot(const tvektor& a, const tvektor& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

tvektor unit(const tvektor& v)
{
    return times(v, 1.0 / std::sqrt(dot(v, v)));
}

constexpr double kStep = 2 * std::numbers::pi / kTubeSides;

struct CosSin
{
    double c, s;
};

// Cosine and sine of the kTubeSides corner angles, computed once.
const std::array<CosSin, kTubeSides>& corners()
{
    static const std::array<CosSin, kTubeSides> table = [] {
        std::array<CosSin, kTubeSides> t {};
        for (int k = 0; k < kTubeSides; ++k) {
            t[k] = { std::cos(k * kStep), std::sin(k * kStep) };
        }
        return t;
    }();
    return table;
}

std::array<float, 3> toFloat(const tvektor& v)
{
    return { static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z) };
}

tvektor toDouble(const std::array<float, 3>& v)
{
    return { v[0], v[1], v[2] };
}

// Collects the facets of one shell and notes whether each survives the step to single
// precision: corners apart, finite, and still facing the way the exact facet faces.
template<std::size_t N> class ShellBuilder
{
public:
    void add(const tvektor& a, const tvektor& b, const tvektor& c)
    {
        StlFacet& facet = facets_[count_++];
        facet.corners = { toFloat(a), toFloat(b), toFloat(c) };
        const tvektor fa = toDouble(facet.corners[0]);
        const tvektor fb = toDouble(facet.corners[1]);
        const tvektor fc = toDouble(facet.corners[2]);
        const tvektor rounded = cross(minus(fb, fa), minus(fc, fa));
        const tvektor exact = cross(minus(b, a), minus(c, a));
        const double area = dot(rounded, rounded);
        if (!(area > 0) || !std::isfinite(area) || !(dot(rounded, exact) > 0)
            || facet.corners[0] == facet.corners[1] || facet.corners[1] == facet.corners[2]
            || facet.corners[2] == facet.corners[0]) {
            sound_ = false;
            return;
        }
        facet.normal = toFloat(unit(rounded));
    }

    std::optional<std::array<StlFacet, N>> result() const
    {
        if (!sound_ || count_ != N) {
            return std::nullopt;
        }
        return facets_;
    }

private:
    std::array<StlFacet, N> facets_ {};
    std::size_t count_ = 0;
    bool sound_ = true;
};

// Two unit vectors u, v across the direction d with (u, v, d) right-handed; built on the axis
// least along d, so they stay well defined for every direction.
void crossAxes(const tvektor& d, tvektor& u, tvektor& v)
{
    const double ax = std::fabs(d.x);
    const double ay = std::fabs(d.y);
    const double az = std::fabs(d.z);
    tvektor axis { 0, 0, 1 };
    if (ax <= ay && ax <= az) {
        axis = { 1, 0, 0 };
    } else if (ay <= az) {
        axis = { 0, 1, 0 };
    }
    u = unit(cross(d, axis));
    v = cross(d, u);
}

} // namespace

double jointCornerRadius(double tubeRadius)
{
    // The faces nearest the centre (the cells next to the equator) lie 0.935 of the corner
    // radius from it; dividing by cos^2(15 degrees) = (2 + sqrt 3) / 4 = 0.933, a little less,
    // keeps every face at least a tube radius away.
    return tubeRadius * 4.0 / (2.0 + std::numbers::sqrt3);
}

std::optional<PrismShell> prismShell(const tvektor& a, const tvektor& b, double radius)
{
    const tvektor d = unit(minus(b, a));
    tvektor u {};
    tvektor v {};
    crossAxes(d, u, v);
    std::array<tvektor, kTubeSides> ringA {};
    std::array<tvektor, kTubeSides> ringB {};
    for (int k = 0; k < kTubeSides; ++k) {
        const tvektor offset
            = plus(times(u, radius * corners()[k].c), times(v, radius * corners()[k].s));
        ringA[k] = plus(a, offset);
        ringB[k] = plus(b, offset);
    }
    // The corners run counter-clockwise seen from b, so the sides face outwards as below, the
    // end at b faces along d and the end at a against it.
    ShellBuilder<kPrismFacets> shell;
    for (int k = 0; k < kTubeSides; ++k) {
        const int next = (k + 1) % kTubeSides;
        shell.add(ringA[k], ringA[next], ringB[next]);
        shell.add(ringA[k], ringB[next], ringB[k]);
    }
    for (int k = 1; k + 1 < kTubeSides; ++k) {
        shell.add(ringB[0], ringB[k], ringB[k + 1]);
        shell.add(ringA[0], ringA[k + 1], ringA[k]);
    }
    return shell.result();
}

std::optional<JointShell> jointShell(const tvektor& centre, double tubeRadius)
{
    const double r = jointCornerRadius(tubeRadius);
    const tvektor north = plus(centre, { 0, 0, r });
    const tvektor south = plus(centre, { 0, 0, -r });
    // Latitude circles 1 to kJointBands - 1, counted from the north pole.
    std::array<std::array<tvektor, kTubeSides>, kJointBands - 1> rings {};
    for (int j = 1; j < kJointBands; ++j) {
        const double polar = j * std::numbers::pi / kJointBands;
        const double across = r * std::sin(polar);
        const double height = r * std::cos(polar);
        for (int k = 0; k < kTubeSides; ++k) {
            rings[j - 1][k]
                = plus(centre, { across * corners()[k].c, across * corners()[k].s, height });
        }
    }
    // Longitudes run counter-clockwise seen from the north pole; every facet is listed
    // counter-clockwise seen from outside.
    ShellBuilder<kJointFacets> shell;
    const auto& top = rings.front();
    const auto& bottom = rings.back();
    for (int k = 0; k < kTubeSides; ++k) {
        const int next = (k + 1) % kTubeSides;
        shell.add(north, top[k], top[next]);
        for (std::size_t j = 0; j + 1 < rings.size(); ++j) {
            const auto& upper = rings[j];
            const auto& lower = rings[j + 1];
            shell.add(upper[k], lower[k], lower[next]);
            shell.add(upper[k], lower[next], upper[next]);
        }
        shell.add(south, bottom[next], bottom[k]);
    }
    return shell.result();
}
