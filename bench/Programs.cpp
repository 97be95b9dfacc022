#include "bench/Programs.h"

#include "bench/DrawingRandom.h"
#include "commands/ColourNames.h"
#include "commands/CommandSet.h"

#include <array>
#include <cstdint>

namespace {

// The commands the drawings use, by name.
constexpr std::uint8_t kVw = commandCode("vw");
constexpr std::uint8_t kRw = commandCode("rw");
constexpr std::uint8_t kRe = commandCode("re");
constexpr std::uint8_t kLi = commandCode("li");
constexpr std::uint8_t kKvo = commandCode("kvo");
constexpr std::uint8_t kKhi = commandCode("khi");
constexpr std::uint8_t kNre = commandCode("nre");

std::vector<tbefehl> randomWalk(std::size_t n, bool oneColour)
{
    static constexpr std::array<double, 7> kAngles = { 30, 45, 60, 72, 90, 120, 144 };
    DrawingRandom random(20261215);
    std::vector<tbefehl> program;
    program.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        tbefehl b {};
        b.befehl = static_cast<std::uint8_t>(random.between(1, static_cast<int>(kCommands.size())));
        b.wert = commandInfo(b.befehl)->moves ? random.between(1, 200)
                                              : kAngles[random.index(kAngles.size())];
        const TColor drawn = kGridColours[random.index(kGridColours.size())];
        b.farbe = oneColour ? clBlack : drawn;
        b.stift = random.between(0, 99) < 90;
        program.push_back(b);
    }
    return program;
}

// A command code with its value.
struct Step
{
    std::uint8_t code;
    double wert;
};

// Figures of `sides` times (side, corner), each followed by `turn`, repeated until there are n
// commands, all in one colour with the pen down.
std::vector<tbefehl> rings(std::size_t n, Step side, Step corner, int sides, Step turn,
                           TColor colour)
{
    std::vector<tbefehl> program;
    program.reserve(n);
    // Checks the limit itself, because the corner or the turn may come just after the n-th
    // command.
    const auto add = [&](Step step) {
        if (program.size() < n)
            program.push_back({ step.code, step.wert, colour, true });
    };
    // With 36 sides a figure takes 36 * 2 + 1 = 73 commands. For n = 75 that gives one whole
    // figure and one side and corner of the next; the second turn is dropped.
    while (program.size() < n) {
        for (int i = 0; i < sides && program.size() < n; ++i) {
            add(side);
            add(corner);
        }
        add(turn);
    }
    return program;
}

} // namespace

std::vector<tbefehl> sphereProgram(std::size_t n)
{
    // 36 corners of 10 degrees add up to 360, so each polygon closes before the nre turn.
    return rings(n, { kVw, 20.0 }, { kLi, 10.0 }, 36, { kNre, 10.0 }, clBlack);
}

std::vector<tbefehl> walkProgram(std::size_t n)
{
    return randomWalk(n, false);
}

std::vector<tbefehl> walkOneColourProgram(std::size_t n)
{
    return randomWalk(n, true);
}

std::vector<tbefehl> farWalkProgram(std::size_t n)
{
    DrawingRandom random(171);
    std::vector<tbefehl> program;
    program.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        tbefehl b {};
        b.befehl = static_cast<std::uint8_t>(random.between(1, static_cast<int>(kCommands.size())));
        // 171 angles: 1, 3, 5, ... 341 degrees.
        b.wert = commandInfo(b.befehl)->moves ? random.between(50, 1000)
                                              : 1.0 + 2.0 * random.between(0, 170);
        b.farbe = clNavy;
        b.stift = random.between(0, 99) < 95;
        program.push_back(b);
    }
    return program;
}

std::vector<tbefehl> distinctAnglesProgram(std::size_t n)
{
    DrawingRandom random(360);
    std::vector<tbefehl> program;
    program.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        tbefehl b {};
        b.befehl = static_cast<std::uint8_t>(random.between(1, static_cast<int>(kCommands.size())));
        // 53 random bits in every angle: no two of a million turns share one.
        b.wert = commandInfo(b.befehl)->moves ? random.between(1, 200) : 360 * random.unit();
        b.farbe = clPurple;
        b.stift = random.between(0, 99) < 90;
        program.push_back(b);
    }
    return program;
}

std::vector<tbefehl> hugeValuesProgram(std::size_t n)
{
    // Steps of 1e15 take the turtle far out, where it goes on drawing off the picture. Now and
    // then a step of 1e300 and back loses the position in rounding and brings it back near the
    // origin, so the drawing also crosses the picture with lines from far outside.
    struct Pattern
    {
        std::array<tbefehl, 2> commands;
        std::size_t count;
        int weight;
    };
    static constexpr std::array<Pattern, 9> kPatterns = { {
        { { { { kVw, 1e300, clBlack, true }, { kRw, 1e300, clBlack, true } } }, 2, 1 },
        { { { { kRw, -1e300, clRed, true }, { kVw, -1e300, clRed, true } } }, 2, 1 },
        { { { { kVw, 1e15, clBlue, true }, {} } }, 1, 4 },
        { { { { kRw, 1e15, clBlue, true }, {} } }, 1, 4 },
        { { { { kLi, 1e300, clBlack, true }, {} } }, 1, 20 },
        { { { { kKvo, -1e18, clBlack, true }, {} } }, 1, 20 },
        { { { { kNre, 1e300, clBlack, true }, {} } }, 1, 20 },
        { { { { kVw, 60, clGreen, true }, { kLi, 45, clGreen, true } } }, 2, 40 },
        { { { { kVw, 25, clGreen, true }, { kKhi, 120, clGreen, true } } }, 2, 40 },
    } };
    std::vector<std::size_t> weighted;
    for (std::size_t i = 0; i < kPatterns.size(); ++i) {
        weighted.insert(weighted.end(), static_cast<std::size_t>(kPatterns[i].weight), i);
    }
    DrawingRandom random(300);

    std::vector<tbefehl> program;
    program.reserve(n);
    while (program.size() < n) {
        const Pattern& p = kPatterns[weighted[random.index(weighted.size())]];
        for (std::size_t i = 0; i < p.count && program.size() < n; ++i) {
            program.push_back(p.commands[i]);
        }
    }
    return program;
}

std::vector<tbefehl> spiralProgram(std::size_t n)
{
    std::vector<tbefehl> program;
    program.reserve(n);
    for (std::size_t i = 0; program.size() < n; ++i) {
        // Sides grow from 1.0 to 1 + 499 / 20 = 25.95 and start again after 500 turns, which keeps
        // the spiral small however large n is. The angle uses the full i and does not start again.
        const double grows = static_cast<double>(i % 500);
        program.push_back({ kVw, 1.0 + grows / 20, clGreen, true });
        if (program.size() < n) {
            // Every angle differs from all others in its low bits.
            program.push_back({ kLi, 121.0 + static_cast<double>(i) * 1e-5, clGreen, true });
        }
    }
    return program;
}

std::vector<tbefehl> starsProgram(std::size_t n)
{
    // Five corners of 144 degrees make 720, two full turns, so the star closes. With the turn of 7
    // degrees a star takes 11 commands.
    return rings(n, { kVw, 150.0 }, { kRe, 144.0 }, 5, { kLi, 7.0 }, clMaroon);
}
