// OBJ text of the pen-down path: vertices shared along runs, a material per colour.
#include "writers/ObjWriter.h"

#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <sstream>
#include <vector>

namespace {

// Feeds the moves in order to one writer, since vertex sharing depends on what came before. If
// colours is given, it receives the writer's material list once the last move is in.
std::string objOf(const std::vector<TurtleMove>& moves, std::vector<TColor>* colours = nullptr)
{
    std::ostringstream out;
    ObjWriter writer(out, "x.mtl");
    for (const TurtleMove& m : moves) {
        writer.moved(m);
    }
    if (colours != nullptr) {
        *colours = writer.colours();
    }
    return out.str();
}

constexpr const char* kHead = "# Zozazurozi drawing: the pen-down path in turtle units\n"
                              "mtllib x.mtl\n";

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

} // namespace

TEST(ObjNumber, SixDecimalsAtMostAndNoNegativeZero)
{
    struct Case
    {
        double value;
        const char* text;
    };
    // Rounding to six decimals turns both signs of 6e-15 into a plain 0, so turning noise leaves
    // no "-0". From 1e15 on the exponent form takes over. The last value lies just below that:
    // doubles there are 0.125 apart, so 999999999999999.9 is stored, and shown, as
    // 999999999999999.875.
    constexpr std::array<Case, 10> kCases = { {
        { 100, "100" },
        { -100.00000000000001, "-100" },
        { 6.123233995736766e-15, "0" },
        { -6.123233995736766e-15, "0" },
        { 0.5, "0.5" },
        { 128.0 / 255.0, "0.501961" },
        { -1234.5678915, "-1234.567892" },
        { 1e15, "1e+15" },
        { -2.5e300, "-2.5e+300" },
        { 999999999999999.9, "999999999999999.875" },
    } };
    for (const Case& c : kCases) {
        EXPECT_EQ(objNumber(c.value), c.text) << c.value;
    }
}

// Vertex numbers count from 1 through the whole file. The second move starts where the first ended
// and reuses vertex 2; the pen-up move writes nothing, so the last move has to write its own start
// as vertex 4.
TEST(ObjWriter, ConnectedMovesShareVerticesAndAGapStartsAfresh)
{
    const std::vector<TurtleMove> moves = {
        { { 0, 0, 0 }, { 100, 0, 0 }, clBlack, true },
        { { 100, 0, 0 }, { 100, -100, 0 }, clBlack, true },
        { { 100, -100, 0 }, { 100, -50, 0 }, clBlack, false },
        { { 100, -50, 0 }, { 100, -50, 25.5 }, clBlack, true },
    };
    EXPECT_EQ(objOf(moves),
              std::string(kHead)
                  + "usemtl clBlack\n"
                    "v 0 0 0\n"
                    "v 100 0 0\n"
                    "l 1 2\n"
                    "v 100 -100 0\n"
                    "l 2 3\n"
                    "v 100 -50 0\n"
                    "v 100 -50 25.5\n"
                    "l 4 5\n");
}

// The third move ends at (6e-16, 1.2e-15, 0), which is written as 0 0 0 like vertex 1, so it gives
// "l 3 1" and no new vertex. The fourth goes on from vertex 1. The fifth does not start where the
// fourth ended, so it opens a new run and writes 0 0 0 again as vertex 5.
TEST(ObjWriter, ARunThatComesBackToItsStartClosesOnItsFirstVertex)
{
    // The rounding noise of four 90 degree turns; a second run then starts at the same place.
    const std::vector<TurtleMove> moves = {
        { { 0, 0, 0 }, { 10, 0, 0 }, clBlack, true },
        { { 10, 0, 0 }, { 10, -10, 0 }, clBlack, true },
        { { 10, -10, 0 }, { 6e-16, 1.2e-15, 0 }, clBlack, true },
        { { 6e-16, 1.2e-15, 0 }, { 0, 5, 0 }, clBlack, true },
        { { 0, 0, 0 }, { 0, 0, 3 }, clBlack, true },
    };
    EXPECT_EQ(objOf(moves),
              std::string(kHead)
                  + "usemtl clBlack\n"
                    "v 0 0 0\n"
                    "v 10 0 0\n"
                    "l 1 2\n"
                    "v 10 -10 0\n"
                    "l 2 3\n"
                    "l 3 1\n"
                    "v 0 5 0\n"
                    "l 1 4\n"
                    "v 0 0 0\n"
                    "v 0 0 3\n"
                    "l 5 6\n");
}

// A new colour does not break the run: the red line still starts at vertex 2. Going back to black
// needs another usemtl line, because the material holds until the next one, but the list of
// colours does not grow.
TEST(ObjWriter, AColourChangeSwitchesMaterialAndAddsOneOnlyWhenNew)
{
    const std::vector<TurtleMove> moves = {
        { { 0, 0, 0 }, { 10, 0, 0 }, clBlack, true },
        { { 10, 0, 0 }, { 20, 0, 0 }, clRed, true },
        { { 20, 0, 0 }, { 30, 0, 0 }, clBlack, true },
        // the top byte does not show in the picture, so it is the same material
        { { 30, 0, 0 }, { 40, 0, 0 }, 0x01000000u | clBlack, true },
    };
    std::vector<TColor> colours;
    EXPECT_EQ(objOf(moves, &colours),
              std::string(kHead)
                  + "usemtl clBlack\n"
                    "v 0 0 0\n"
                    "v 10 0 0\n"
                    "l 1 2\n"
                    "usemtl clRed\n"
                    "v 20 0 0\n"
                    "l 2 3\n"
                    "usemtl clBlack\n"
                    "v 30 0 0\n"
                    "l 3 4\n"
                    "v 40 0 0\n"
                    "l 4 5\n");
    // The order is that of first use.
    EXPECT_EQ(colours, (std::vector<TColor> { clBlack, clRed }));
}

// A move that draws nothing must not leave its colour behind either, or the material file would
// list unused colours. The fifth move ends at a finite point but starts at NaN, which is enough to
// drop it. Blue therefore comes first and its vertices are 1 and 2.
TEST(ObjWriter, PenUpNonFiniteAndZeroLengthMovesGiveNoElement)
{
    const std::vector<TurtleMove> moves = {
        { { 0, 0, 0 }, { 0, 0, 0 }, clRed, true },
        { { 0, 0, 0 }, { 5, 0, 0 }, clYellow, false },
        { { 5, 0, 0 }, { 0, 0, 0 }, clYellow, false },
        { { 0, 0, 0 }, { kNaN, 0, 0 }, clLime, true },
        { { kNaN, 0, 0 }, { 1, 0, 0 }, clLime, true },
        { { 0, 0, 0 }, { 0, 7, 0 }, clBlue, true },
    };
    std::vector<TColor> colours;
    EXPECT_EQ(objOf(moves, &colours),
              std::string(kHead)
                  + "usemtl clBlue\n"
                    "v 0 0 0\n"
                    "v 0 7 0\n"
                    "l 1 2\n");
    EXPECT_EQ(colours, (std::vector<TColor> { clBlue }));
}

// Kd holds red, green and blue from 0 to 1, each byte divided by 255. In 0x00C0DCC0 the lowest
// byte is red: 192 / 255 gives 0.752941 and the middle byte 220 / 255 gives 0.862745. A colour
// without a name appears as $ and eight hex digits.
TEST(ObjWriter, MaterialFileGivesEachColourItsDiffuseColour)
{
    std::ostringstream out;
    writeMtl(out, { clBlack, clOlive, 0x00C0DCC0u });
    EXPECT_EQ(out.str(),
              "# Zozazurozi pen colours\n"
              "\nnewmtl clBlack\nKd 0 0 0\n"
              "\nnewmtl clOlive\nKd 0.501961 0.501961 0\n"
              "\nnewmtl $00C0DCC0\nKd 0.752941 0.862745 0.752941\n");
}
