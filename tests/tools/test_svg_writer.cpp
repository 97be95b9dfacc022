/*
 * Checks SVG output from two ends. The document text is parsed back with Qt's XML reader and
 * compared with the sizes, colours and lines that were fed in. The lines themselves are checked by
 * letting drawPicture report them to a LineRecorder, replaying them on an empty canvas and
 * comparing that with the picture in the list. Colours come in two byte orders: recorded lines
 * hold a TColor, parsed ones hold 0xRRGGBB, so the two must not be compared directly.
 */
#include "writers/DrawPicture.h"
#include "tools/RenderOptions.h"
#include "writers/SvgWriter.h"

#include "commands/Pumoliste_U.h"
#include "platform/Canvas.h"
#include "tests/support/LineRecorder.h"
#include "tests/support/RecordTestSupport.h"

#include <QString>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct ColourCase
{
    TColor colour;
    const char* svg;
};

TEST(SvgWriter, ColoursAreRedGreenBlueOfTheLowBytes)
{
    // A TColor keeps red in its lowest byte, so clRed (0x0000FF) must be written as #ff0000. The
    // top byte is dropped: 0x8000000F leaves 0x00000F, which is a red of 0f and gives #0f0000.
    const ColourCase cases[] = {
        { clBlack, "#000000" },    { clRed, "#ff0000" },      { clLime, "#00ff00" },
        { clBlue, "#0000ff" },     { 0x00C0DCC0, "#c0dcc0" }, { 0x8000000F, "#0f0000" },
        { 0x1FFFFFFF, "#ffffff" }, { clOlive, "#808000" },
    };
    for (const ColourCase& c : cases) {
        SCOPED_TRACE(c.svg);
        EXPECT_EQ(svgColour(c.colour), c.svg);
    }
}

using Segment = RecordedLine;

struct ParsedSvg
{
    bool wellFormed = false;
    QString viewBox;
    QString background;
    std::vector<Segment> lines;
};

// Collects lines in document order, while a second svg or rect element would overwrite the first.
// A parse error does not fail the test here, so the caller has to check wellFormed.
ParsedSvg parseSvg(const std::string& text)
{
    ParsedSvg parsed;
    QXmlStreamReader xml(QString::fromStdString(text));
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) {
            continue;
        }
        const QXmlStreamAttributes a = xml.attributes();
        if (xml.name() == QLatin1String("svg")) {
            parsed.viewBox = a.value("viewBox").toString();
        } else if (xml.name() == QLatin1String("rect")) {
            parsed.background = a.value("fill").toString();
        } else if (xml.name() == QLatin1String("line")) {
            const QString stroke = a.value("stroke").toString();
            // mid(1) drops the leading #, so "#ff0000" becomes 0xFF0000. toInt gives 0 for an
            // attribute that is absent or not an integer, without any error.
            parsed.lines.push_back(Segment { { a.value("x1").toInt(), a.value("y1").toInt() },
                                             { a.value("x2").toInt(), a.value("y2").toInt() },
                                             stroke.mid(1).toUInt(nullptr, 16) });
        }
    }
    // atEnd also turns true on a parse error, so the loop ends either way and hasError tells a
    // complete document from a broken one.
    parsed.wellFormed = !xml.hasError();
    return parsed;
}

// Four of these are pen-down moves: code 1 with 100, 0 and 60, and code 2 with 40. The others have
// the pen up or carry other codes, and must add no line.
std::vector<tbefehl> sampleRecords()
{
    return {
        { 1, 100, clRed, true },     { 4, 90, clRed, true },   { 1, 50, clBlue, false },
        { 5, 30, clGreen, true },    { 2, 40, clGreen, true }, { 200, 7, clNavy, true },
        { 7, 45, clPurple, true },   { 1, 0, clTeal, true },   { 0, 0, clTeal, false },
        { 1, 60, 0x8000000F, true },
    };
}

TEST(SvgWriter, DocumentHoldsBackgroundViewBoxAndOneLinePerSegment)
{
    std::ostringstream out;
    SvgWriter svg(out, 40, 30, clAqua);
    svg.lineDrawn({ 1, 2 }, { 3, 4 }, clRed);
    // -1073741824 is -2^30. It must reach the text as a full integer, neither clipped to the 40 by
    // 30 view box nor rounded.
    svg.lineDrawn({ -5, 6 }, { 7, -1073741824 }, clBlue);
    svg.finish();
    const ParsedSvg parsed = parseSvg(out.str());
    EXPECT_TRUE(parsed.wellFormed);
    EXPECT_EQ(parsed.viewBox, "0 0 40 30");
    EXPECT_EQ(parsed.background, "#00ffff");
    ASSERT_EQ(parsed.lines.size(), 2u);
    EXPECT_EQ(parsed.lines[1].to.y, -1073741824);
    // Colours come back as 0xRRGGBB here.
    EXPECT_EQ(parsed.lines[0].colour, 0xFF0000u);
    EXPECT_EQ(parsed.lines[1].colour, 0x0000FFu);
}

// How a drawing is put onto a picture in these tests.
struct PictureSettings
{
    // The match cases below fill these fields by position, so their order must not change without
    // changing the cases.
    int width = 378;
    int height = 436;
    double viewX = 0;
    double viewY = 0;
    double viewZ = 0;
    TColor background = clWhite;
    bool glyph = true;
};

RenderOptions optionsFor(const PictureSettings& settings)
{
    RenderOptions options;
    options.width = settings.width;
    options.height = settings.height;
    options.viewX = settings.viewX;
    options.viewY = settings.viewY;
    options.viewZ = settings.viewZ;
    options.background = settings.background;
    options.glyph = settings.glyph;
    return options;
}

// Draws the records as pmo-render does and gives back the lines the canvas reported, and the
// picture in liste.
std::vector<Segment> recordLines(tpumoliste& liste, const std::vector<tbefehl>& records,
                                 const PictureSettings& settings)
{
    // Callers pass a fresh list, so the picture comes from these records alone.
    appendAll(liste, records);
    // Has to live until drawPicture returns, since the observers hold its address.
    LineRecorder recorder;
    drawPicture(liste, optionsFor(settings), RedrawObservers { &recorder, nullptr });
    return recorder.lines;
}

// For tests that need no picture: the list is destroyed on return and the recorded lines are what
// is left.
std::vector<Segment> recordLines(const std::vector<tbefehl>& records,
                                 const PictureSettings& settings)
{
    tpumoliste liste;
    return recordLines(liste, records, settings);
}

TEST(SvgLines, OneLinePerPenDownMovePlusTheGlyph)
{
    const std::vector<tbefehl> records = sampleRecords();
    const auto penDownMoves = std::count_if(records.begin(), records.end(), [](const tbefehl& b) {
        return (b.befehl == 1 || b.befehl == 2) && b.stift;
    });
    PictureSettings settings;
    // Four moves and four glyph lines make 8. The move of length 0 is counted too, so it must
    // still be reported as a line.
    EXPECT_EQ(recordLines(records, settings).size(), static_cast<std::size_t>(penDownMoves) + 4);
    settings.glyph = false;
    EXPECT_EQ(recordLines(records, settings).size(), static_cast<std::size_t>(penDownMoves));
    EXPECT_TRUE(recordLines({}, settings).empty());
}

TEST(SvgLines, FirstLineStartsAtTheCentreAndGlyphTakesTheInverseColour)
{
    PictureSettings settings;
    settings.background = clRed;
    // The centre of 378 by 436 is (189, 218), and 100 forward in the unturned view ends at x =
    // 289. Inverting the background clRed (0x0000FF) gives 0xFFFF00, which is clAqua.
    const std::vector<Segment> lines = recordLines({ { 1, 100, clBlue, true } }, settings);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0].from.x, 189);
    EXPECT_EQ(lines[0].from.y, 218);
    EXPECT_EQ(lines[0].to.x, 289);
    EXPECT_EQ(lines[0].to.y, 218);
    EXPECT_EQ(lines[0].colour, clBlue);
    for (std::size_t i = 1; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].colour, clAqua);
    }
    EXPECT_EQ(lines[1].from.x, 289); // the glyph starts where the turtle stands
    EXPECT_EQ(lines[4].to.x, 289);
    EXPECT_EQ(lines[4].to.y, 218);
}

// Draws the recorded lines onto a fresh canvas; they must give the rendered picture exactly.
std::vector<std::uint32_t> redrawFromSegments(const std::vector<Segment>& lines,
                                              const PictureSettings& settings)
{
    TCanvas canvas;
    canvas.Resize(settings.width, settings.height);
    // Pen and brush share one colour so that the rectangle's outline does not differ from its
    // filling.
    canvas.Pen.Color = settings.background;
    canvas.Brush.Color = settings.background;
    canvas.Rectangle(0, 0, settings.width, settings.height);
    // Replayed in recorded order, because a later line covers an earlier one where they cross.
    for (const Segment& line : lines) {
        canvas.Pen.Color = line.colour;
        canvas.MoveTo(line.from.x, line.from.y);
        canvas.LineTo(line.to.x, line.to.y);
    }
    const std::uint32_t* bits = canvas.Bits();
    // Copies the pixels into the vector before the canvas is destroyed. The cast comes first so
    // that the product is not computed as int.
    return { bits, bits + static_cast<std::size_t>(settings.width) * settings.height };
}

struct MatchCase
{
    const char* name;
    std::vector<tbefehl> records;
    PictureSettings settings;
};

TEST(SvgLines, LinesMatchThePictureExactly)
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    const MatchCase cases[] = {
        { "default view", sampleRecords(), PictureSettings {} },
        { "turned view, coloured background", sampleRecords(),
          PictureSettings { 378, 436, 30, -60, 15, clYellow, true } },
        { "odd small picture without glyph", sampleRecords(),
          PictureSettings { 37, 21, 0, 90, 0, clBlack, false } },
        { "lines far outside and a NaN move",
          { { 1, 1e6, clRed, true },
            { 3, 33, clRed, true },
            { 2, 1e308, clBlue, true },
            { 1, nan, clLime, true },
            { 1, 10, clRed, true } },
          PictureSettings { 100, 80, 10, 20, 30, clWhite, true } },
        { "glyph only", {}, PictureSettings { 50, 50, 0, 0, 45, clGray, true } },
    };
    for (const MatchCase& c : cases) {
        SCOPED_TRACE(c.name);
        tpumoliste liste;
        // The list is declared outside the call because its pixels are read after the lines have
        // come back.
        const std::vector<Segment> lines = recordLines(liste, c.records, c.settings);
        const std::vector<std::uint32_t> picture(
            liste.Bits(), liste.Bits() + static_cast<std::size_t>(liste.Width()) * liste.Height());
        // Compares every pixel, so ink that was drawn without a reported line fails the case, as
        // does a reported line that the picture lacks.
        EXPECT_TRUE(picture == redrawFromSegments(lines, c.settings));
    }
}

} // namespace
