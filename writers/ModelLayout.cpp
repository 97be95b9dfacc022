/*
 * Turns a drawn path so that it lies as flat or as low as possible, scales it to the bed and
 * measures the model the tubes round it will give. layOut finds the path's principal axes from its
 * length-weighted moments, picks the direction that shall point up, and builds the rotation for
 * it. The box is then taken from the rotated points, and the scale is chosen from the box, so
 * these steps depend on their order. Points are never changed: the result is a rotation, a scale
 * and measurements that later steps apply themselves. Passes over the path go through foldStrokes,
 * which splits the strokes into parts and joins the partial results.
 */
#include "writers/ModelLayout.h"

#include "writers/FixedParts.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace {

using Matrix = std::array<std::array<double, 3>, 3>;

double dot(const tvektor& a, const tvektor& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

tvektor cross(const tvektor& a, const tvektor& b)
{
    return { a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x };
}

// A vector of length zero gives 0/0, so callers test the result with isfinite before they use it.
tvektor unit(const tvektor& v)
{
    const double n = std::sqrt(dot(v, v));
    return { v.x / n, v.y / n, v.z / n };
}

// Strokes that one task takes at a time.
constexpr std::size_t kStrokesPerPart = 4096;

// Folds every stroke into a value: fold(value, stroke) for the strokes of each part in
// parallel, each part from zero, then join(total, part) in the parts' order, so that sums come
// out the same on any number of threads.
template<typename T, typename Fold, typename Join>
T foldStrokes(const std::vector<PrintStroke>& strokes, const T& zero, Fold fold, Join join)
{
    // The fold runs for several parts at once, so it may write only to the value it is handed.
    const std::vector<T> parts = fixedPartValues<T>(strokes.size(), kStrokesPerPart,
                                                    [&](std::size_t begin, std::size_t end) {
                                                        T value = zero;
                                                        for (std::size_t k = begin; k < end; ++k) {
                                                            fold(value, strokes[k]);
                                                        }
                                                        return value;
                                                    });
    // The total starts from zero as each part did, so zero must be neutral for join: 0 for sums,
    // an empty Range for boxes. With no strokes the result is zero itself.
    T total = zero;
    for (const T& part : parts) {
        join(total, part);
    }
    return total;
}

// Calls f(a, b) for every segment of the stroke.
template<typename F>
void forEachSegment(const std::vector<tvektor>& points, const PrintStroke& s, F f)
{
    // A stroke of n points has n - 1 segments; one with a single point or none yields no call.
    for (std::uint32_t i = 1; i < s.count; ++i) {
        f(points[s.first + i - 1], points[s.first + i]);
    }
}

template<typename F>
void forEachPoint(const std::vector<tvektor>& points, const PrintStroke& s, F f)
{
    for (std::uint32_t i = 0; i < s.count; ++i) {
        f(points[s.first + i]);
    }
}

// The least and the largest of some values.
struct Range
{
    // An empty range is turned inside out, so the first value added becomes both low and high, and
    // joining an empty range changes nothing. Its high minus low is minus infinity.
    double low = std::numeric_limits<double>::infinity();
    double high = -std::numeric_limits<double>::infinity();

    // A NaN compares false in min and max as they are written here, with the old bound first, and
    // so leaves the range as it was.
    void add(double v)
    {
        low = std::min(low, v);
        high = std::max(high, v);
    }

    void join(const Range& o)
    {
        low = std::min(low, o.low);
        high = std::max(high, o.high);
    }
};

double component(const tvektor& v, int axis)
{
    return axis == 0 ? v.x : (axis == 1 ? v.y : v.z);
}

// The second moments of the path about its centre, every segment weighted by its length.
Matrix covariance(const std::vector<tvektor>& points, const std::vector<PrintStroke>& strokes,
                  tvektor& centre)
{
    // The lengths summed, and the segments' midpoints summed with their lengths as weights.
    struct Weight
    {
        double total = 0;
        tvektor sum { 0, 0, 0 };
    };
    const Weight w = foldStrokes(
        strokes, Weight {},
        [&points](Weight& w, const PrintStroke& s) {
            forEachSegment(points, s, [&w](const tvektor& a, const tvektor& b) {
                const double len = std::sqrt(
                    dot({ b.x - a.x, b.y - a.y, b.z - a.z }, { b.x - a.x, b.y - a.y, b.z - a.z }));
                w.total += len;
                // A segment balances at its midpoint, so cutting it into shorter pieces does not
                // move the centre. A segment from x = 0 to 3 adds 3 * 1.5 = 4.5; one of length 1
                // standing at x = 3 adds 3, and the centre lies at 7.5 / 4 = 1.875.
                w.sum = { w.sum.x + len * (a.x + b.x) / 2, w.sum.y + len * (a.y + b.y) / 2,
                          w.sum.z + len * (a.z + b.z) / 2 };
            });
        },
        [](Weight& total, const Weight& part) {
            total.total += part.total;
            total.sum
                = { total.sum.x + part.sum.x, total.sum.y + part.sum.y, total.sum.z + part.sum.z };
        });
    // A path without length has no weights to divide by; its sum is zero, and so is the centre.
    centre
        = w.total > 0 ? tvektor { w.sum.x / w.total, w.sum.y / w.total, w.sum.z / w.total } : w.sum;
    const tvektor c = centre;
    // A second pass, as the moments need the finished centre. They are not divided by the total
    // length, which would scale the eigenvalues but leave the axes alone.
    return foldStrokes(
        strokes, Matrix {},
        [&points, c](Matrix& m, const PrintStroke& s) {
            forEachSegment(points, s, [&m, c](const tvektor& pa, const tvektor& pb) {
                // Seen from the centre, a segment from -1.5 to 1.5 along x adds 3 * (4.5 / 3 - 4.5
                // / 6) = 2.25 to m[0][0], the integral of x squared over it.
                const tvektor a { pa.x - c.x, pa.y - c.y, pa.z - c.z };
                const tvektor b { pb.x - c.x, pb.y - c.y, pb.z - c.z };
                const double len = std::sqrt(
                    dot({ b.x - a.x, b.y - a.y, b.z - a.z }, { b.x - a.x, b.y - a.y, b.z - a.z }));
                for (int i = 0; i < 3; ++i) {
                    for (int j = 0; j < 3; ++j) {
                        const double ai = component(a, i), aj = component(a, j);
                        const double bi = component(b, i), bj = component(b, j);
                        // The integral of p_i p_j along the segment.
                        m[i][j] += len * ((ai * aj + bi * bj) / 3 + (ai * bj + bi * aj) / 6);
                    }
                }
            });
        },
        [](Matrix& total, const Matrix& part) {
            for (int i = 0; i < 3; ++i) {
                for (int j = 0; j < 3; ++j) {
                    total[i][j] += part[i][j];
                }
            }
        });
}

// The eigenvectors of a symmetric matrix, largest eigenvalue first (Jacobi rotations).
std::array<tvektor, 3> principalAxes(Matrix a)
{
    // Collects the rotations; its columns end up as the eigenvectors while a becomes diagonal.
    Matrix v { { { 1, 0, 0 }, { 0, 1, 0 }, { 0, 0, 1 } } };
    for (int sweep = 0; sweep < 50; ++sweep) {
        const double off = a[0][1] * a[0][1] + a[0][2] * a[0][2] + a[1][2] * a[1][2];
        // The limit is relative to the diagonal, so the drawing's size does not matter. Written as
        // a negation, it also stops on NaN and on a matrix of zeros, which leaves the coordinate
        // axes.
        if (!(off > 1e-30 * (a[0][0] * a[0][0] + a[1][1] * a[1][1] + a[2][2] * a[2][2]))) {
            break;
        }
        for (int p = 0; p < 2; ++p) {
            for (int q = p + 1; q < 3; ++q) {
                // Already zero: nothing to rotate away, and theta would divide by it.
                if (a[p][q] == 0) {
                    continue;
                }
                // t is the tangent of the angle that makes a[p][q] zero, the smaller of two
                // solutions, so a turn is at most 45 degrees. Equal diagonal entries give theta =
                // 0, t = 1 and c = s = 0.707.
                const double theta = (a[q][q] - a[p][p]) / (2 * a[p][q]);
                const double t
                    = (theta >= 0 ? 1.0 : -1.0) / (std::fabs(theta) + std::sqrt(theta * theta + 1));
                const double c = 1 / std::sqrt(t * t + 1);
                const double s = t * c;
                // Columns first, then rows: both are needed to keep the matrix symmetric and its
                // eigenvalues unchanged.
                for (int k = 0; k < 3; ++k) {
                    const double akp = a[k][p], akq = a[k][q];
                    a[k][p] = c * akp - s * akq;
                    a[k][q] = s * akp + c * akq;
                }
                for (int k = 0; k < 3; ++k) {
                    const double apk = a[p][k], aqk = a[q][k];
                    a[p][k] = c * apk - s * aqk;
                    a[q][k] = s * apk + c * aqk;
                }
                for (int k = 0; k < 3; ++k) {
                    const double vkp = v[k][p], vkq = v[k][q];
                    v[k][p] = c * vkp - s * vkq;
                    v[k][q] = s * vkp + c * vkq;
                }
            }
        }
    }
    std::array<int, 3> order { 0, 1, 2 };
    // The diagonal now holds the eigenvalues. Sorting indices keeps each one with its column of v,
    // and puts the direction in which the path spreads least last.
    std::sort(order.begin(), order.end(), [&a](int i, int j) { return a[i][i] > a[j][j]; });
    std::array<tvektor, 3> axes {};
    for (int i = 0; i < 3; ++i) {
        const int c = order[i];
        axes[i] = { v[0][c], v[1][c], v[2][c] };
    }
    return axes;
}

// The direction or its opposite, whichever leans towards the viewer (then up, then right), so
// that a drawing seen from the front is not turned over.
tvektor facingViewer(const tvektor& u)
{
    // Rounding noise in z must not decide the side: (0, -1, 1e-15) counts as lying across z and is
    // turned to (0, 1, -1e-15) by its y.
    const double tiny = 1e-12;
    const double lean = std::fabs(u.z) > tiny ? u.z : (std::fabs(u.y) > tiny ? u.y : u.x);
    return lean < 0 ? tvektor { -u.x, -u.y, -u.z } : u;
}

// The least rotation that turns up to +z; up leans towards +z or lies across it.
Rotation turningUp(const tvektor& up, double& degrees)
{
    // For a unit vector up, k is the turning axis with the sine of the angle as its length, and c
    // is the cosine. Up = (0, 1, 0) gives k = (1, 0, 0), c = 0 and 90 degrees, and the matrix
    // takes y to z.
    const tvektor k = cross(up, { 0, 0, 1 });
    // Rounding can leave up.z a hair above 1, where acos would give NaN.
    const double c = std::clamp(up.z, -1.0, 1.0);
    degrees = std::acos(c) * 180 / std::numbers::pi;
    // An up of (0, 0, -1) would divide by zero here; facingViewer and the fixed candidates keep
    // up.z from going below about zero.
    const double f = 1 / (1 + c);
    // R = I + [k]x + [k]x^2 / (1 + c)
    const Matrix kx { { { 0, -k.z, k.y }, { k.z, 0, -k.x }, { -k.y, k.x, 0 } } };
    Rotation r {};
    for (int i = 0; i < 3; ++i) {
        std::array<double, 3> row {};
        for (int j = 0; j < 3; ++j) {
            double k2 = 0;
            for (int m = 0; m < 3; ++m) {
                k2 += kx[i][m] * kx[m][j];
            }
            row[j] = (i == j ? 1.0 : 0.0) + kx[i][j] + k2 * f;
        }
        r[i] = { row[0], row[1], row[2] };
    }
    return r;
}

// Whether every point lies in the plane through centre across normal.
bool inOnePlane(const std::vector<tvektor>& points, const std::vector<PrintStroke>& strokes,
                const tvektor& centre, const tvektor& normal)
{
    using Most = std::array<double, 2>; // the extent, and the distance off the plane
    const Most most = foldStrokes(
        strokes, Most { 0, 0 },
        [&](Most& m, const PrintStroke& s) {
            forEachPoint(points, s, [&](const tvektor& p) {
                const tvektor d { p.x - centre.x, p.y - centre.y, p.z - centre.z };
                // The reach from the centre sets the tolerance: a drawing reaching 100 units may
                // stray 1e-5 from the plane. The normal must have length one for the second figure
                // to be a distance.
                m[0] = std::max(m[0], std::sqrt(dot(d, d)));
                m[1] = std::max(m[1], std::fabs(dot(d, normal)));
            });
        },
        [](Most& total, const Most& part) {
            total = { std::max(total[0], part[0]), std::max(total[1], part[1]) };
        });
    // Turns leave rounding noise far below this.
    return most[1] <= 1e-7 * most[0];
}

} // namespace

tvektor rotate(const Rotation& r, const tvektor& v)
{
    return { dot(r[0], v), dot(r[1], v), dot(r[2], v) };
}

// Measures the bare path in drawing units, without scale or tube thickness; up must have length
// one for heights of different directions to compare.
double heightAlong(const std::vector<tvektor>& points, const std::vector<PrintStroke>& strokes,
                   const tvektor& up)
{
    const Range range = foldStrokes(
        strokes, Range {},
        [&](Range& r, const PrintStroke& s) {
            forEachPoint(points, s, [&](const tvektor& p) { r.add(dot(p, up)); });
        },
        [](Range& total, const Range& part) { total.join(part); });
    return range.high - range.low;
}

std::vector<tvektor> upCandidates(const std::vector<tvektor>& points,
                                  const std::vector<PrintStroke>& strokes)
{
    tvektor centre {};
    const std::array<tvektor, 3> axes = principalAxes(covariance(points, strokes, centre));
    // The order settles ties, since layOut keeps the earlier of two equal heights: the drawing's
    // own z first, then y and x, and the principal axes last.
    std::vector<tvektor> candidates { { 0, 0, 1 }, { 0, 1, 0 }, { 1, 0, 0 } };
    for (const tvektor& axis : axes) {
        if (std::isfinite(axis.x) && std::isfinite(axis.y) && std::isfinite(axis.z)) {
            candidates.push_back(facingViewer(unit(axis)));
        }
    }
    return candidates;
}

// Needs at least one point, as an empty box would make the sizes minus infinity; buildPrintModel
// returns before this call when no stroke has two points.
ModelLayout layOut(const std::vector<tvektor>& points, const std::vector<PrintStroke>& strokes,
                   const TubeSettings& settings)
{
    ModelLayout layout;
    if (settings.orient) {
        tvektor centre {};
        const std::array<tvektor, 3> axes = principalAxes(covariance(points, strokes, centre));
        // The axis of least spread is the normal if the path is flat, and inOnePlane decides
        // whether it is.
        const tvektor normal = facingViewer(unit(axes[2]));
        tvektor up { 0, 0, 1 };
        // A NaN anywhere in the axis makes its length NaN and so reaches x, which is why testing x
        // catches it.
        if (std::isfinite(normal.x) && inOnePlane(points, strokes, centre, normal)) {
            layout.planar = true;
            up = normal;
        } else {
            double least = std::numeric_limits<double>::infinity();
            for (const tvektor& candidate : upCandidates(points, strokes)) {
                const double h = heightAlong(points, strokes, candidate);
                // A candidate must be clearly lower to beat an earlier one.
                if (h < least * (1 - 1e-9)) {
                    least = h;
                    up = candidate;
                }
            }
        }
        // A drawing already lying flat is left as it is.
        if (up.z < 1 - 1e-12) {
            layout.rotation = turningUp(up, layout.turnDegrees);
        }
    }
    using Box = std::array<Range, 3>;
    // Taken after the rotation is settled, because the box of the turned drawing is what has to
    // fit the bed.
    const Box box = foldStrokes(
        strokes, Box {},
        [&](Box& b, const PrintStroke& s) {
            forEachPoint(points, s, [&](const tvektor& p) {
                const tvektor q = rotate(layout.rotation, p);
                for (int i = 0; i < 3; ++i) {
                    b[i].add(component(q, i));
                }
            });
        },
        [](Box& total, const Box& part) {
            for (int i = 0; i < 3; ++i) {
                total[i].join(part[i]);
            }
        });
    std::array<double, 3> low {}, high {};
    for (int i = 0; i < 3; ++i) {
        low[i] = box[i].low;
        high[i] = box[i].high;
    }
    // A rotation keeps lengths, so the points are measured unturned.
    const double length = foldStrokes(
        strokes, 0.0,
        [&](double& sum, const PrintStroke& s) {
            forEachSegment(points, s, [&sum](const tvektor& a, const tvektor& b) {
                const tvektor d { b.x - a.x, b.y - a.y, b.z - a.z };
                sum += std::sqrt(dot(d, d));
            });
        },
        [](double& total, double part) { total += part; });
    const double d = settings.tube;
    // The tube reaches half its diameter past the path on each side, and the flat cut takes its
    // share off the height. A tube of 2 with a cut of 0.25 adds 2, 2 and 1.5.
    const std::array<double, 3> added { d, d, d * (1 - settings.cut) };
    double scale = settings.scale;
    if (!settings.fixedScale) {
        for (int i = 0; i < 3; ++i) {
            const double extent = high[i] - low[i];
            // Only the path is scaled, the tube keeps its thickness, so its share is taken off the
            // bed first: bed 200, tube 2 and extent 396 give 198 / 396 = 0.5. An axis without
            // extent would divide by zero, and a bed no larger than the tube would give a scale of
            // zero or less; both are passed over.
            if (extent > 0 && settings.bed[i] > added[i]) {
                // The tightest axis wins, and the scale asked for is the upper bound: a small
                // drawing is not enlarged.
                scale = std::min(scale, (settings.bed[i] - added[i]) / extent);
            }
        }
        layout.scaledToFit = scale < settings.scale;
    }
    layout.scale = scale;
    layout.length = length * scale;
    for (int i = 0; i < 3; ++i) {
        // The low and high bounds are those of the turned and scaled path alone; size includes the
        // tube.
        layout.low[i] = low[i] * scale;
        layout.high[i] = high[i] * scale;
        layout.size[i] = (high[i] - low[i]) * scale + added[i];
        // A hair over the bed from rounding is no reason to refuse.
        if (layout.size[i] > settings.bed[i] * (1 + 1e-9)) {
            // Reached with a fixed scale that is too large, or where the tube alone is thicker
            // than the bed allows.
            layout.fits = false;
        }
    }
    return layout;
}
