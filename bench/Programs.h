#pragma once

#include "commands/Befehl.h"

#include <array>
#include <cstddef>
#include <string_view>
#include <vector>

// The fixed command programs of the benchmarks (and of the test that keeps their pictures).
// "sphere": 36 x (vw 20, li 10), then nre 10, repeated; stays inside the default picture.
std::vector<tbefehl> sphereProgram(std::size_t n);
// The pseudo-random ones come from DrawingRandom, so they are the same with every standard library.
// "walk": seeded pseudo-random commands that wander far outside the picture, every command in a
// random colour of the grid.
std::vector<tbefehl> walkProgram(std::size_t n);
// "walk1": the same walk in one colour.
std::vector<tbefehl> walkOneColourProgram(std::size_t n);
// "farwalk": a 3D walk in one colour with 171 different angles and long steps; most of its
// lines miss the picture.
std::vector<tbefehl> farWalkProgram(std::size_t n);
// "huge": values a command file can carry: steps of +-1e300 and 1e15, angles of 1e300 and
// -1e18, between ordinary commands.
std::vector<tbefehl> hugeValuesProgram(std::size_t n);
// "spiral": a polyspiral whose turn angle changes a little with every turn, so no two angles
// are the same.
std::vector<tbefehl> spiralProgram(std::size_t n);
// "stars": 150-pixel pentagrams (vw 150, re 144), turned a little after each star.
std::vector<tbefehl> starsProgram(std::size_t n);
// "distinct": a walk like "walk1" whose every turn has an angle of its own (any of 360 degrees,
// 53 random bits), so no turn finds its cosine in a cache of earlier angles.
std::vector<tbefehl> distinctAnglesProgram(std::size_t n);

// Every program by name, in a fixed order; the benchmarks take the index as their argument.
struct NamedProgram
{
    std::string_view name;
    std::vector<tbefehl> (*make)(std::size_t n);
};
inline constexpr std::array<NamedProgram, 8> kPrograms = { {
    { "sphere", sphereProgram },
    { "walk", walkProgram },
    { "walk1", walkOneColourProgram },
    { "farwalk", farWalkProgram },
    { "huge", hugeValuesProgram },
    { "spiral", spiralProgram },
    { "stars", starsProgram },
    { "distinct", distinctAnglesProgram },
} };
