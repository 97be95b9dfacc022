/*
 * Turns the replayed moves of a drawing into OBJ text and the matching material text. Each drawn
 * move passes through moved, which switches the material if the colour differs, writes the
 * vertices still lacking and then a line element joining two vertex numbers. The last end and the
 * start of the current run are kept between moves to decide which vertices are reused. The colours
 * gathered on the way are complete only after the last move, so writeMtl needs them after the
 * replay.
 */
#include "writers/ObjWriter.h"

#include "commands/ColourNames.h"
#include "platform/StdGaps.h"
#include "writers/PathClosing.h"

#include <array>
#include <charconv>
#include <cmath>

namespace {

// Below this size a number is written with six fixed decimals; beyond it with its shortest
// exact form, which needs no more than 17 digits and an exponent.
constexpr double kFixedLimit = 1e15;

// A run that ends this close to its first vertex (in turtle units, below the six decimals
// written) closes on that vertex.
constexpr double kClosingGap = 1e-7;

bool finite(const tvektor& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool samePoint(const tvektor& a, const tvektor& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

TColor shownColour(TColor colour)
{
    return colour & 0xFFFFFFu;
}

} // namespace

std::string objNumber(double value)
{
    std::array<char, 64> buffer {};
    char* const first = buffer.data();
    char* const last = first + buffer.size();
    // Negated so that NaN and the infinities take this branch too; the fixed form below the limit
    // has at most 23 characters, so the buffer holds it.
    if (!(std::fabs(value) < kFixedLimit)) {
        return std::string(first, zoz::to_chars(first, last, value).ptr);
    }
    std::string text(first, zoz::to_chars(first, last, value, std::chars_format::fixed, 6).ptr);
    // The decimal point ends this loop, so 100.000000 becomes "100." and then "100", with the
    // zeros of the whole part kept.
    while (text.back() == '0') {
        text.pop_back();
    }
    if (text.back() == '.') {
        text.pop_back();
    }
    if (text == "-0") {
        text = "0";
    }
    return text;
}

std::string materialName(TColor colour)
{
    return colourName(shownColour(colour));
}

ObjWriter::ObjWriter(std::ostream& out, std::string_view materialFile)
    : out_(out)
{
    out_ << "# Zozazurozi drawing: the pen-down path in turtle units\n"
         << "mtllib " << materialFile << '\n';
}

void ObjWriter::moved(const TurtleMove& m)
{
    if (!m.penDown || !finite(m.from) || !finite(m.to) || samePoint(m.from, m.to)) {
        return;
    }
    useColour(m.colour);
    const bool continues = lastIndex_ != 0 && samePoint(m.from, last_);
    if (!continues) {
        runStartIndex_ = vertex(m.from);
        runStart_ = m.from;
    }
    const std::uint64_t from = continues ? lastIndex_ : runStartIndex_;
    // A square of four moves writes vertices 1 to 4 and ends with "l 4 1". Only a continuing move
    // may close, or a very short first move would join its start to itself.
    const std::uint64_t to
        = continues && closesOn(m.to, runStart_, kClosingGap) ? runStartIndex_ : vertex(m.to);
    out_ << "l " << from << ' ' << to << '\n';
    lastIndex_ = to;
    // The exact end is kept even where the start vertex stood in for it, because the next move is
    // matched without tolerance.
    last_ = m.to;
}

std::uint64_t ObjWriter::vertex(const tvektor& v)
{
    out_ << "v " << objNumber(v.x) << ' ' << objNumber(v.y) << ' ' << objNumber(v.z) << '\n';
    // OBJ counts vertices from 1, which leaves 0 free for "no vertex yet".
    return ++vertices_;
}

void ObjWriter::useColour(TColor colour)
{
    const TColor shown = shownColour(colour);
    // The flag is needed because 0, the initial colour_, is a colour itself.
    if (haveColour_ && colour_ == shown) {
        return;
    }
    if (known_.insert(shown).second) {
        colours_.push_back(shown);
    }
    out_ << "usemtl " << materialName(shown) << '\n';
    haveColour_ = true;
    colour_ = shown;
}

void writeMtl(std::ostream& out, const std::vector<TColor>& colours)
{
    out << "# Zozazurozi pen colours\n";
    for (const TColor colour : colours) {
        const std::uint32_t argb = toArgb(colour);
        const double red = ((argb >> 16) & 0xFFu) / 255.0;
        const double green = ((argb >> 8) & 0xFFu) / 255.0;
        const double blue = (argb & 0xFFu) / 255.0;
        out << "\nnewmtl " << materialName(colour) << '\n'
            << "Kd " << objNumber(red) << ' ' << objNumber(green) << ' ' << objNumber(blue) << '\n';
    }
}
