/*
 * Checks the Logo text made from a command list in full, because line order and absent lines
 * matter as much as the words. Each row of a table goes through logo(), and the result must be a
 * fixed two-line head followed by the row's body. The second test shows by turtle arithmetic why
 * that head holds RT 90.
 */
#include "writers/LogoWriter.h"

#include "tests/support/RecordTestSupport.h"
#include "turtle/Pumo_U.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string logo(const std::vector<tbefehl>& records)
{
    std::ostringstream out;
    writeLogo(out, storeOf(records));
    return out.str();
}

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

struct LogoCase
{
    const char* name;
    std::vector<tbefehl> records;
    std::string expectedBody; // the lines after the start turn
};

// Records read command code, value, colour, pen down. The pen line comes before the colour line,
// and both wait for the first command that can be written: after the two unknown codes with a
// raised pen, no PENUP appears. In the last row 0x8000000F and 0x0000000F share their low 24 bits,
// so one SETPENCOLOR [15 0 0] serves both; the lowest byte is red.
const LogoCase kCases[] = {
    { "empty list: only the start turn", {}, "" },
    { "all eight commands map one to one",
      { { 1, 100, clRed, true },
        { 2, 50, clRed, true },
        { 3, 90, clRed, true },
        { 4, 45, clRed, true },
        { 5, 30, clRed, true },
        { 6, 15, clRed, true },
        { 7, 10, clRed, true },
        { 8, 5, clRed, true } },
      "PENDOWN\nSETPENCOLOR [255 0 0]\nFD 100\nBK 50\nRT 90\nLT 45\nDOWNPITCH 30\nUPPITCH 15\n"
      "RIGHTROLL 10\nLEFTROLL 5\n" },
    { "pen and colour only when they change",
      { { 1, 10, clBlue, false },
        { 1, 10, clBlue, false },
        { 1, 10, clBlue, true },
        { 3, 90, clLime, true },
        { 1, 10, clLime, true },
        { 1, 10, clBlue, false } },
      "PENUP\nSETPENCOLOR [0 0 255]\nFD 10\nFD 10\nPENDOWN\nFD 10\nSETPENCOLOR [0 255 0]\nRT 90\n"
      "FD 10\nPENUP\nSETPENCOLOR [0 0 255]\nFD 10\n" },
    { "numbers in point notation",
      { { 1, 2.5, clBlack, true },
        { 3, -45, clBlack, true },
        { 5, 0.00001, clBlack, true },
        { 2, -0.0, clBlack, true },
        { 4, 1e308, clBlack, true } },
      "PENDOWN\nSETPENCOLOR [0 0 0]\nFD 2.5\nRT -45\nDOWNPITCH 1E-5\nBK 0\nLT 1E308\n" },
    { "unknown codes become comments and change nothing",
      { { 200, 12.5, clRed, false }, { 0, -1, clRed, false }, { 1, 5, clGreen, true } },
      "; unknown command code 200 value 12.5\n; unknown command code 0 value -1\nPENDOWN\n"
      "SETPENCOLOR [0 128 0]\nFD 5\n" },
    { "values Logo cannot hold are left out",
      { { 1, kNan, clRed, true },
        { 3, kInf, clRed, true },
        { 2, -kInf, clRed, true },
        { 1, 1, clRed, true } },
      "; vw NAN left out: not a number Logo can use\n; re INF left out: not a number Logo can "
      "use\n; rw -INF left out: not a number Logo can use\nPENDOWN\nSETPENCOLOR [255 0 0]\n"
      "FD 1\n" },
    { "a colour with a top byte draws with its low bytes",
      { { 1, 1, 0x8000000Fu, true }, { 1, 1, 0x0000000Fu, true }, { 1, 1, 0x1FC0DCC0u, true } },
      "PENDOWN\nSETPENCOLOR [15 0 0]\nFD 1\nFD 1\nSETPENCOLOR [192 220 192]\nFD 1\n" },
};

TEST(LogoWriter, TranslatesCommandLists)
{
    for (const LogoCase& c : kCases) {
        // Puts the row's name into a failure report, as the rows share one EXPECT_EQ.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(logo(c.records), "; Zozazurozi drawing\nRT 90\n" + c.expectedBody);
    }
}

// A Logo turtle starts looking up the screen (+y) with its left towards -x and its back
// towards the viewer (+z). The start turn must leave it in our start orientation.
TEST(LogoWriter, StartTurnBringsTheLogoStartIntoOurs)
{
    // The turn replayed below is written out by hand, so the test stops here if the constant no
    // longer says the same.
    ASSERT_STREQ(kLogoStartTurn, "RT 90");
    tpumo turtle;
    turtle.richtung = { 0, 1, 0 };
    turtle.links = { -1, 0, 0 };
    turtle.oben = { 0, 0, 1 };
    // A right turn about oben takes richtung from +y to +x and links from -x to +y, while oben
    // stays at +z.
    turtle.re(90);
    const tpumo start;
    // In doubles the cosine of 90 degrees comes out near 6e-17 and not 0, so an exact comparison
    // could fail.
    const auto near = [](const tvektor& a, const tvektor& b) {
        return std::abs(a.x - b.x) < 1e-12 && std::abs(a.y - b.y) < 1e-12
            && std::abs(a.z - b.z) < 1e-12;
    };
    EXPECT_TRUE(near(turtle.richtung, start.richtung));
    EXPECT_TRUE(near(turtle.links, start.links));
    EXPECT_TRUE(near(turtle.oben, start.oben));
}

} // namespace
