// The benchmark drawings, redrawn as the window redraws, must keep exactly the pictures (and the
// turtle) that the straightforward drawing code gave when these checksums were taken. Faster
// rasterising, turning or replaying may change how a picture is made, never a pixel of it.

#include "bench/Programs.h"
#include "commands/Pumoliste_U.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <ostream>
#include <string>

namespace {

struct PictureCase
{
    const char* program;
    std::size_t commands;
    int width, height;
    double viewX, viewY, viewZ;
    TColor background;
    bool glyph;
    std::uint64_t checksum;
};

// FNV-1a over 64-bit words.
class Checksum
{
public:
    void add(std::uint64_t word)
    {
        for (int i = 0; i < 8; ++i) {
            hash_ = (hash_ ^ ((word >> (8 * i)) & 0xFFu)) * 0x100000001B3u;
        }
    }
    void add(double v) { add(std::bit_cast<std::uint64_t>(v)); }
    void add(const tvektor& v)
    {
        add(v.x);
        add(v.y);
        add(v.z);
    }
    std::uint64_t value() const { return hash_; }

private:
    std::uint64_t hash_ = 0xCBF29CE484222325u;
};

std::vector<tbefehl> programNamed(const std::string& name, std::size_t n)
{
    for (const NamedProgram& p : kPrograms) {
        if (p.name == name) {
            return p.make(n);
        }
    }
    ADD_FAILURE() << "no program " << name;
    return {};
}

struct Picture
{
    std::uint64_t checksum;
    std::size_t drawnPixels; // not of the background colour
};

// The checksum covers the pixels, the turtle's axes and position, and where the next line would
// start.
Picture redrawn(const PictureCase& c)
{
    tpumoliste liste;
    liste.SetSize(c.width, c.height);
    liste.hg = c.background;
    liste.farben(liste.vg, liste.hg, tpumoliste::inversfarbe(liste.hg));
    liste.groesse = 10;
    liste.sichtbar = c.glyph;
    for (const tbefehl& b : programNamed(c.program, c.commands)) {
        liste.anfuegen(b);
    }
    tpumo view;
    view.xrotieren(c.viewX);
    view.yrotieren(c.viewY);
    view.zrotieren(c.viewZ);

    liste.clearscreen();
    liste.aufkurs(view);
    liste.bildzeichnen();
    liste.darstellen();

    Checksum sum;
    std::size_t drawn = 0;
    const std::uint32_t* pixels = liste.Bits();
    for (std::size_t i = 0; i < static_cast<std::size_t>(c.width) * c.height; ++i) {
        sum.add(std::uint64_t { pixels[i] });
        drawn += pixels[i] != TCanvas::toPixel(c.background) ? 1 : 0;
    }
    sum.add(liste.richtung);
    sum.add(liste.links);
    sum.add(liste.oben);
    sum.add(liste.pos);
    sum.add(static_cast<std::uint64_t>(static_cast<std::uint32_t>(liste.Canvas().PenPos().x)));
    sum.add(static_cast<std::uint64_t>(static_cast<std::uint32_t>(liste.Canvas().PenPos().y)));
    return { sum.value(), drawn };
}

void PrintTo(const PictureCase& c, std::ostream* os)
{
    *os << c.program << " n=" << c.commands << " " << c.width << "x" << c.height;
}

class BenchPictures : public testing::TestWithParam<PictureCase>
{
};

TEST_P(BenchPictures, KeepTheirChecksum)
{
    const PictureCase& c = GetParam();
    const Picture picture = redrawn(c);
    EXPECT_EQ(picture.checksum, c.checksum);
    EXPECT_GT(picture.drawnPixels, 100u) << "the drawing shows next to nothing";
}

// The benchmark's own size and view, and a second view on an odd-sized picture with another
// background, the glyph hidden.
constexpr PictureCase kCases[] = {
    { "sphere", 200'000, 378, 436, 30, 20, 10, clWhite, true, 11701812756383637844u },
    { "walk", 200'000, 378, 436, 30, 20, 10, clWhite, true, 12218471605817468036u },
    { "walk1", 200'000, 378, 436, 30, 20, 10, clWhite, true, 9010904441969799257u },
    { "farwalk", 200'000, 378, 436, 30, 20, 10, clWhite, true, 17302936368955398880u },
    { "huge", 200'000, 378, 436, 30, 20, 10, clWhite, true, 3943189762765130305u },
    { "spiral", 200'000, 378, 436, 30, 20, 10, clWhite, true, 14069131593562825740u },
    { "stars", 200'000, 378, 436, 30, 20, 10, clWhite, true, 9989480322509076958u },
    { "sphere", 100'000, 377, 301, -75, 140, 33, clYellow, false, 17320209687218349457u },
    { "walk", 100'000, 377, 301, -75, 140, 33, clYellow, false, 18318662457026107209u },
    { "walk1", 100'000, 377, 301, -75, 140, 33, clYellow, false, 2335346817786752458u },
    { "farwalk", 100'000, 377, 301, -75, 140, 33, clYellow, false, 10610334651662615889u },
    { "huge", 100'000, 377, 301, -75, 140, 33, clYellow, false, 3808513337956298721u },
    { "spiral", 100'000, 377, 301, -75, 140, 33, clYellow, false, 12949196742233934828u },
    { "stars", 100'000, 377, 301, -75, 140, 33, clYellow, false, 792384678532034361u },
};

INSTANTIATE_TEST_SUITE_P(AllDrawings, BenchPictures, testing::ValuesIn(kCases));

} // namespace
