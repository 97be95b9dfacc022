// The benchmark drawings, redrawn as the window redraws, must keep exactly the pictures (and the
// turtle) of the plain replay (tests/support/PlainReplay.h), and the plain replay the checksums it
// gave when they were taken. Faster rasterising, turning or replaying may change how a picture
// is made, never a pixel of it.

#include "bench/Programs.h"
#include "commands/Pumoliste_U.h"
#include "engine/ListDrawing.h"
#include "platform/StdGaps.h"
#include "tests/support/PlainReplay.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstring>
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
    void add(double v) { add(zoz::bit_cast<std::uint64_t>(v)); }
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

tpumoliste pictureFor(const PictureCase& c)
{
    tpumoliste liste;
    liste.SetSize(c.width, c.height);
    liste.hg = c.background;
    liste.farben(liste.vg, liste.hg, tpumoliste::inversfarbe(liste.hg));
    liste.groesse = 10;
    liste.sichtbar = c.glyph;
    return liste;
}

tpumo viewFor(const PictureCase& c)
{
    tpumo view;
    view.xrotieren(c.viewX);
    view.yrotieren(c.viewY);
    view.zrotieren(c.viewZ);
    return view;
}

// The checksum covers the pixels, the turtle's axes and position, and where the next line would
// start.
Picture checksumOf(const tpumoliste& liste, TColor background)
{
    Checksum sum;
    std::size_t drawn = 0;
    const std::uint32_t* pixels = liste.Bits();
    for (std::size_t i = 0; i < static_cast<std::size_t>(liste.Width()) * liste.Height(); ++i) {
        sum.add(std::uint64_t { pixels[i] });
        drawn += pixels[i] != TCanvas::toPixel(background) ? 1 : 0;
    }
    sum.add(liste.richtung);
    sum.add(liste.links);
    sum.add(liste.oben);
    sum.add(liste.pos);
    sum.add(static_cast<std::uint64_t>(static_cast<std::uint32_t>(liste.Canvas().PenPos().x)));
    sum.add(static_cast<std::uint64_t>(static_cast<std::uint32_t>(liste.Canvas().PenPos().y)));
    return { sum.value(), drawn };
}

void expectSamePicture(const tpumoliste& drawn, const tpumoliste& plain)
{
    const std::size_t n = static_cast<std::size_t>(plain.Width()) * plain.Height();
    EXPECT_EQ(std::memcmp(drawn.Bits(), plain.Bits(), n * sizeof(std::uint32_t)), 0);
    EXPECT_EQ(std::memcmp(&drawn.richtung, &plain.richtung, sizeof plain.richtung), 0);
    EXPECT_EQ(std::memcmp(&drawn.links, &plain.links, sizeof plain.links), 0);
    EXPECT_EQ(std::memcmp(&drawn.oben, &plain.oben, sizeof plain.oben), 0);
    EXPECT_EQ(std::memcmp(&drawn.pos, &plain.pos, sizeof plain.pos), 0);
    EXPECT_EQ(drawn.Canvas().PenPos().x, plain.Canvas().PenPos().x);
    EXPECT_EQ(drawn.Canvas().PenPos().y, plain.Canvas().PenPos().y);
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
    const std::vector<tbefehl> program = programNamed(c.program, c.commands);
    const tpumo view = viewFor(c);
    tpumoliste plain = pictureFor(c);
    drawPlainly(plain, view, program);
    const Picture picture = checksumOf(plain, c.background);
    EXPECT_EQ(picture.checksum, c.checksum);
    EXPECT_GT(picture.drawnPixels, 100u) << "the drawing shows next to nothing";

    // The window's redraw: twice, the second from what the first kept.
    tpumoliste liste = pictureFor(c);
    for (const tbefehl& b : program) {
        liste.anfuegen(b);
    }
    tpumo windowView = view;
    ListDrawing drawing(windowView, liste);
    for (const char* redraw : { "first redraw", "second redraw" }) {
        SCOPED_TRACE(redraw);
        drawing.redraw(0, 0, 0);
        expectSamePicture(liste, plain);
    }
    // A picture drawn once.
    liste.clearscreen();
    liste.aufkurs(view);
    liste.bildzeichnen();
    liste.darstellen();
    SCOPED_TRACE("drawn once");
    expectSamePicture(liste, plain);
}

// The benchmark's own size and view, and a second view on an odd-sized picture with another
// background, the glyph hidden.
// farwalk, spiral and distinct turn by angles whose sine or cosine glibc rounds otherwise than the
// correctly rounded values (mpmath's, which tests/turtle holds correctSinCos to); their sums were
// taken anew from the plain replay when the turns became correctly rounded, and WebAssembly and
// 32-bit x86 give the same.
constexpr PictureCase kCases[] = {
    { "sphere", 200'000, 378, 436, 30, 20, 10, clWhite, true, 11701812756383637844u },
    { "walk", 200'000, 378, 436, 30, 20, 10, clWhite, true, 17751547794011803792u },
    { "walk1", 200'000, 378, 436, 30, 20, 10, clWhite, true, 5981279186238311406u },
    { "farwalk", 200'000, 378, 436, 30, 20, 10, clWhite, true, 15082010881611176241u },
    { "huge", 200'000, 378, 436, 30, 20, 10, clWhite, true, 11795000983693492348u },
    { "spiral", 200'000, 378, 436, 30, 20, 10, clWhite, true, 2715332706172738910u },
    { "stars", 200'000, 378, 436, 30, 20, 10, clWhite, true, 9989480322509076958u },
    { "distinct", 200'000, 378, 436, 30, 20, 10, clWhite, true, 17965340000035177913u },
    { "sphere", 100'000, 377, 301, -75, 140, 33, clYellow, false, 17320209687218349457u },
    { "walk", 100'000, 377, 301, -75, 140, 33, clYellow, false, 1792650330158991850u },
    { "walk1", 100'000, 377, 301, -75, 140, 33, clYellow, false, 15362684278719820462u },
    { "farwalk", 100'000, 377, 301, -75, 140, 33, clYellow, false, 11642629474596236463u },
    { "huge", 100'000, 377, 301, -75, 140, 33, clYellow, false, 16843623004713108661u },
    { "spiral", 100'000, 377, 301, -75, 140, 33, clYellow, false, 9345220709786293801u },
    { "stars", 100'000, 377, 301, -75, 140, 33, clYellow, false, 792384678532034361u },
    { "distinct", 100'000, 377, 301, -75, 140, 33, clYellow, false, 3720979428370809520u },
};

INSTANTIATE_TEST_SUITE_P(AllDrawings, BenchPictures, testing::ValuesIn(kCases));

} // namespace
