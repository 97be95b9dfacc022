#include "bench/Programs.h"

#include "commands/ColourNames.h"

#include <array>
#include <random>

std::vector<tbefehl> sphereProgram(std::size_t n)
{
    std::vector<tbefehl> program;
    program.reserve(n);
    while (program.size() < n) {
        for (int i = 0; i < 36 && program.size() < n; ++i) {
            program.push_back({ 1, 20.0, clBlack, true });
            if (program.size() < n) {
                program.push_back({ 4, 10.0, clBlack, true });
            }
        }
        if (program.size() < n) {
            program.push_back({ 7, 10.0, clBlack, true });
        }
    }
    return program;
}

std::vector<tbefehl> walkProgram(std::size_t n)
{
    static constexpr std::array<double, 7> kAngles = { 30, 45, 60, 72, 90, 120, 144 };
    std::mt19937 random(20261215);
    std::uniform_int_distribution<int> code(1, 8);
    std::uniform_int_distribution<int> distance(1, 200);
    std::uniform_int_distribution<std::size_t> angle(0, kAngles.size() - 1);
    std::uniform_int_distribution<std::size_t> colour(0, kGridColours.size() - 1);
    std::uniform_int_distribution<int> percent(0, 99);

    std::vector<tbefehl> program;
    program.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        tbefehl b {};
        b.befehl = static_cast<std::uint8_t>(code(random));
        b.wert = b.befehl <= 2 ? distance(random) : kAngles[angle(random)];
        b.farbe = kGridColours[colour(random)];
        b.stift = percent(random) < 90;
        program.push_back(b);
    }
    return program;
}
