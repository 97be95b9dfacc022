#pragma once

#include "commands/MoveObserver.h"
#include "platform/Colors.h"

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

// A number for OBJ and MTL text: at most six decimals, no trailing zeros, no "-0", so that
// the rounding noise of turns (6e-15 for a 90 degree turn) does not show.
std::string objNumber(double value);

// The material name of a pen colour: its name in the command table ("clRed") for the 24 bits
// that the picture shows.
std::string materialName(TColor colour);

// Writes the pen-down path of a drawing as Wavefront OBJ text while it is replayed: a vertex
// for every point, a line element for every move, the vertex shared where one move starts at
// the end of the one before or where a run comes back to its start, and a material switch
// whenever the pen colour changes.
class ObjWriter : public MoveObserver
{
public:
    // Starts the text, naming the material file (a name beside the OBJ file) with mtllib.
    ObjWriter(std::ostream& out, std::string_view materialFile);

    // One move of the replay; pen-up moves, moves with a non-finite end and moves of no length
    // give no element.
    void moved(const TurtleMove& m) override;

    // The pen colours in the order of their first use, one material each.
    const std::vector<TColor>& colours() const { return colours_; }

private:
    std::uint64_t vertex(const tvektor& v);
    void useColour(TColor colour);

    std::ostream& out_;
    std::vector<TColor> colours_;
    std::unordered_set<TColor> known_;
    bool haveColour_ = false;
    TColor colour_ = 0;
    std::uint64_t vertices_ = 0;
    std::uint64_t lastIndex_ = 0; // the vertex of the last move's end, 0 before the first
    tvektor last_ {};
    std::uint64_t runStartIndex_ = 0; // the first vertex of the current run
    tvektor runStart_ {};
};

// The material file: one material per colour with its diffuse colour Kd (red, green, blue in
// 0 to 1).
void writeMtl(std::ostream& out, const std::vector<TColor>& colours);
