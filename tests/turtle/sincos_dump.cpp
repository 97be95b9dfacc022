// Writes n angles of every kind with correctSinCos's results as hex words, one line each, for
// check_sincos.py to hold against mpmath.

#include "turtle/CorrectSinCos.h"

#include "platform/StdGaps.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <random>

int main(int argc, char** argv)
{
    const long n = argc > 1 ? std::atol(argv[1]) : 1000000;
    std::mt19937_64 random(5);
    for (long i = 0; i < n; ++i) {
        double x = 1;
        switch (i % 5) {
        case 0: // typed angles to a thousandth of a degree
            x = static_cast<double>(static_cast<std::int64_t>(random() % 720001) - 360000) / 1000.0
                * std::numbers::pi / 180;
            break;
        case 1: // the spiral's
            x = (121.0 + static_cast<double>(i) * 1e-5) * std::numbers::pi / 180;
            break;
        case 2:
            x = std::ldexp(static_cast<double>(random() >> 11), -53) * 8 - 4;
            break;
        case 3:
            x = zoz::bit_cast<double>(random());
            break;
        default:
            x = std::ldexp(static_cast<double>(random() >> 11),
                           static_cast<int>(random() % 120) - 100);
            break;
        }
        if (!std::isfinite(x)) {
            x = 1;
        }
        const CorrectSinCos r = correctSinCos(x);
        std::printf("%016" PRIx64 " %016" PRIx64 " %016" PRIx64 "\n",
                    zoz::bit_cast<std::uint64_t>(x), zoz::bit_cast<std::uint64_t>(r.sin),
                    zoz::bit_cast<std::uint64_t>(r.cos));
    }
    return 0;
}
