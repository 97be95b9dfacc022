// The browser page's drawing runs each command as the window does: the entry's checks and
// codes, undo and clear, reading and saving command files, the view's turns and zoom. Oracles:
// hand-written records and bytes, and a fresh picture of the same records drawn by the writers.

#include "web/WebDrawing.h"

#include "commands/ColourNames.h"
#include "tests/support/FileTestSupport.h"
#include "tests/support/RecordImages.h"
#include "tests/support/TempDir.h"
#include "writers/DrawPicture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace {

// Width and height differ, so a mix-up of rows and columns would change the picture.
constexpr int kWidth = 120;
constexpr int kHeight = 90;

class WebDrawingTest : public testing::Test
{
protected:
    // Each test gets its own empty drawing, black on white, so no test depends on records, angles
    // or zoom left by another.
    void SetUp() override { drawing.start(kWidth, kHeight, clBlack, clWhite); }

    // The picture that a fresh list of the same records gives under the same view.
    std::vector<std::uint32_t> freshPicture(double viewX, double viewY, double viewZ) const
    {
        // The records are copied into a new list, so nothing the tested drawing left on its canvas
        // through undo, clear or turning can reach the expected picture.
        tpumoliste fresh;
        for (std::size_t i = 0; i < drawing.list().count(); ++i) {
            fresh.anfuegen(drawing.list().record(i));
        }
        // Only the size and the three angles are passed on. Compare with this picture only while
        // the drawing has the colours from SetUp and is neither panned nor zoomed.
        PictureSettings settings;
        settings.width = kWidth;
        settings.height = kHeight;
        settings.viewX = viewX;
        settings.viewY = viewY;
        settings.viewZ = viewZ;
        drawPicture(fresh, settings);
        return pixels(fresh);
    }

    static std::vector<std::uint32_t> pixels(const tpumoliste& list)
    {
        const std::uint32_t* bits = list.Canvas().Bits();
        // Copies the pixels, so later drawing cannot change a result already taken. The width is
        // widened first, so the product is not formed in int. The rows must follow each other
        // without gaps.
        return { bits, bits + static_cast<std::size_t>(list.Width()) * list.Height() };
    }

    WebDrawing drawing;
};

TEST_F(WebDrawingTest, EntryChecksAndAppendsAsTheWindow)
{
    struct Case
    {
        int code;
        const char* text;
        // 0 means appended, 1 that the text is no usable number, 2 that the number is out of range
        // for the code.
        std::int32_t fehler;
        double wert; // when appended
    };
    // Comma and point are both decimal marks, so "1.000" is 1 and not a thousand. "1e400" is too
    // large for a double and gives 1, while "1e300" still fits and fails only the range check with
    // 2.
    const Case cases[] = {
        { 1, "50", 0, 50 },     { 1, "2.5", 0, 2.5 },     { 1, "2,5", 0, 2.5 },
        { 1, "1.000", 0, 1 },   { 1, " 50 ", 0, 50 },     { 1, "+50", 0, 50 },
        { 1, "1e3", 0, 1000 },  { 2, "-1000", 0, -1000 }, { 3, "360", 0, 360 },
        { 8, "-360", 0, -360 }, { 1, "", 1, 0 },          { 1, "abc", 1, 0 },
        { 1, "-", 1, 0 },       { 1, "5x", 1, 0 },        { 1, "1.5.3", 1, 0 },
        { 1, "1e400", 1, 0 },   { 1, "1e300", 2, 0 },     { 1, "1000,001", 2, 0 },
        { 4, "360,5", 2, 0 },   { 5, "nan", 1, 0 },
    };
    // Counts the accepted rows only, so a refused entry that still appended a record would show in
    // the count check at the end of the loop.
    std::size_t expected = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(drawing.append(c.code, c.text, clRed, false), c.fehler);
        if (c.fehler == 0) {
            ++expected;
            // Must stop the test on failure, since the next line reads the record at expected - 1.
            ASSERT_EQ(drawing.list().count(), expected);
            const tbefehl& r = drawing.list().record(expected - 1);
            EXPECT_EQ(r.befehl, c.code);
            EXPECT_EQ(r.wert, c.wert);
            EXPECT_EQ(r.farbe, clRed);
            EXPECT_FALSE(r.stift);
        }
        EXPECT_EQ(drawing.list().count(), expected);
    }
    // A code that no radio button gives appends nothing.
    EXPECT_NE(drawing.append(9, "5", clRed, true), 0);
    EXPECT_EQ(drawing.list().count(), expected);
}

TEST_F(WebDrawingTest, UndoAndClear)
{
    drawing.undo(); // an empty list stays empty
    EXPECT_EQ(drawing.list().count(), 0u);
    ASSERT_EQ(drawing.append(1, "100", clBlack, true), 0);
    ASSERT_EQ(drawing.append(3, "90", clBlack, true), 0);
    drawing.undo();
    ASSERT_EQ(drawing.list().count(), 1u);
    EXPECT_EQ(drawing.list().record(0).befehl, 1);
    // Gives clear an angle to put back; without it the check for 0 below would pass anyway.
    drawing.turnTo(0, 30);
    drawing.clear();
    EXPECT_EQ(drawing.list().count(), 0u);
    EXPECT_EQ(drawing.angle(0), 0);
    EXPECT_EQ(pixels(drawing.list()), freshPicture(0, 0, 0));
}

TEST_F(WebDrawingTest, ThePictureIsAFreshReplayUnderTheTurnedView)
{
    ASSERT_EQ(drawing.append(1, "40", clRed, true), 0);
    ASSERT_EQ(drawing.append(5, "60", clRed, true), 0);
    ASSERT_EQ(drawing.append(1, "30", clBlue, true), 0);
    EXPECT_EQ(pixels(drawing.list()), freshPicture(0, 0, 0));
    drawing.turnTo(1, 25); // ScrollBar1: about y
    EXPECT_EQ(drawing.angle(1), 25);
    EXPECT_EQ(pixels(drawing.list()), freshPicture(0, 25, 0));
    drawing.resetView();
    EXPECT_EQ(pixels(drawing.list()), freshPicture(0, 0, 0));
}

TEST_F(WebDrawingTest, OpeningAppendsAFilesRecordsAndTurnsTheViewBack)
{
    const TempDir dir;
    ASSERT_TRUE(dir.valid());
    const std::string file = dir.file("stern.pmo");
    ASSERT_TRUE(writeBytes(
        file, concat({ recordImage(1, 10.0, clGreen, 1), recordImage(4, 45.0, clNavy, 0) })));
    // One record is there beforehand, so the count of 3 after opening shows that the file's two
    // records are added behind it and replace nothing.
    ASSERT_EQ(drawing.append(2, "5", clBlack, true), 0);
    drawing.turnTo(2, 40);
    EXPECT_EQ(drawing.open(file), 0);
    ASSERT_EQ(drawing.list().count(), 3u);
    EXPECT_EQ(drawing.list().record(0).befehl, 2);
    EXPECT_EQ(drawing.list().record(1).wert, 10.0);
    EXPECT_EQ(drawing.list().record(2).farbe, clNavy);
    EXPECT_EQ(drawing.angle(2), 0);
    EXPECT_EQ(drawing.list().dateiname, file);

    // No such file, and a file of the wrong length: error 3 and nothing appended.
    EXPECT_EQ(drawing.open(dir.file("fehlt.pmo")), WebDrawing::kNoCommandFile);
    const std::string odd = dir.file("kaputt.pmo");
    ASSERT_TRUE(writeBytes(odd, Bytes(25, 0)));
    EXPECT_EQ(drawing.open(odd), WebDrawing::kNoCommandFile);
    EXPECT_EQ(drawing.list().count(), 3u);
    EXPECT_EQ(drawing.list().dateiname, odd); // as the window: the name chosen, though refused

    // Restoring appends the same way but keeps the view and the list's name.
    drawing.turnTo(0, 15);
    // The same file is read a second time: its two records come in again as duplicates, 3 + 2 = 5.
    EXPECT_EQ(drawing.restore(file), 0);
    EXPECT_EQ(drawing.list().count(), 5u);
    EXPECT_EQ(drawing.angle(0), 15);
    EXPECT_EQ(drawing.list().dateiname, odd);
}

TEST_F(WebDrawingTest, SavingCutsTheNameAndWritesTheRecords)
{
    const TempDir dir;
    ASSERT_TRUE(dir.valid());
    ASSERT_EQ(drawing.append(1, "100", clRed, true), 0);
    ASSERT_EQ(drawing.append(6, "-45", clLime, false), 0);
    // The name is cut at the hyphen and the ending replaced: "Haus-2.txt" becomes "Haus.pmo".
    EXPECT_EQ(drawing.save(dir.path() + "/Haus-2.txt", dir.path()), 0);
    EXPECT_EQ(drawing.list().dateiname, dir.file("Haus.pmo"));
    // The bytes are read back directly, not through open, so a mistake shared by reading and
    // writing cannot hide.
    const std::optional<Bytes> written = readBytes(dir.file("Haus.pmo"));
    ASSERT_TRUE(written);
    EXPECT_EQ(*written,
              concat({ recordImage(1, 100.0, clRed, 1), recordImage(6, -45.0, clLime, 0) }));

    EXPECT_EQ(drawing.save(dir.path() + "/Übung.pmo", dir.path()), WebDrawing::kRefusedFileName);
    // A refused name must not leave a file that consists of the ending alone.
    EXPECT_FALSE(readBytes(dir.file(".pmo")));
}

TEST_F(WebDrawingTest, ZoomStepsAboutTheCentreWithinTheirLimits)
{
    drawing.pan(10, -4);
    // Two steps double the scale, so one step is a factor of about 1.414. The shift grows with it:
    // 10 becomes 20 and -4 becomes -8.
    drawing.zoomBy(2);
    EXPECT_NEAR(drawing.zoom().scale, 2.0, 1e-12);
    EXPECT_NEAR(drawing.zoom().shiftX, 20.0, 1e-12);
    EXPECT_NEAR(drawing.zoom().shiftY, -8.0, 1e-12);
    // Four steps back divide by 4: 2 becomes 0.5.
    drawing.zoomBy(-4);
    EXPECT_NEAR(drawing.zoom().scale, 0.5, 1e-12);
    drawing.zoomBy(1000); // stops at the largest scale
    EXPECT_LE(drawing.zoom().scale, 65536.0);
    // Zooming may stop up to one step short of the limit. 65536 / 1.414 is about 46341, still
    // above 65536 / 1.5, about 43691.
    EXPECT_GT(drawing.zoom().scale, 65536.0 / 1.5);
    // A NaN once added to the shift would stay there through every later pan.
    drawing.pan(std::nan(""), 1); // no number moves nothing
    EXPECT_TRUE(std::isfinite(drawing.zoom().shiftX));
    // Zero steps means a reset, not "no change": scale 1 and no shift, compared exactly.
    drawing.zoomBy(0);
    EXPECT_EQ(drawing.zoom().scale, 1.0);
    EXPECT_EQ(drawing.zoom().shiftX, 0.0);
}

TEST_F(WebDrawingTest, ABackgroundDrawsAnewWithTheInverseGlyph)
{
    // The drawing began on white, so the black pixel checked below shows that setColours itself
    // redraws the picture.
    drawing.setColours(clRed, clBlack);
    EXPECT_EQ(drawing.list().vg, clRed);
    EXPECT_EQ(drawing.list().hg, clBlack);
    EXPECT_EQ(drawing.list().symbolfarbe, tpumoliste::inversfarbe(clBlack));
    EXPECT_EQ(drawing.list().Canvas().Bits()[0], 0xFF000000u); // the top-left pixel: black
    drawing.setGlyphShown(false);
    EXPECT_FALSE(drawing.list().sichtbar);
}

} // namespace
