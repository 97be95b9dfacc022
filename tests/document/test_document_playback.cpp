// What the browser's page asks of the document besides the window's commands: the picture of a
// playback (the first commands only) and a drawing restored from a file of the page's own.
// Oracles: a fresh document given only those records, and hand-written file bytes.

#include "document/DrawingDocument.h"

#include "tests/support/FileTestSupport.h"
#include "tests/support/RecordImages.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 160;
constexpr int kHeight = 120;

tbefehl record(std::uint8_t code, double w, TColor colour = clBlack)
{
    tbefehl b;
    std::memset(&b, 0, sizeof b);
    b.befehl = code;
    b.wert = w;
    b.farbe = colour;
    b.stift = true;
    return b;
}

const std::vector<tbefehl> kSquare = { record(1, 40, clRed), record(4, 90), record(1, 40, clBlue),
                                       record(5, 30), record(1, 25, clGreen) };

std::vector<std::uint32_t> pixels(const DrawingDocument& doc)
{
    const std::uint32_t* bits = doc.list().Canvas().Bits();
    return { bits, bits + static_cast<std::size_t>(kWidth) * kHeight };
}

// The picture a fresh document draws of the first count records under the same turn.
std::vector<std::uint32_t> freshPicture(std::size_t count, double turnY)
{
    DrawingDocument fresh;
    fresh.start(kWidth, kHeight, clBlack, clWhite);
    fresh.append(std::vector<tbefehl>(kSquare.begin(), kSquare.begin() + count));
    fresh.turnTo(1, turnY);
    return pixels(fresh);
}

class Parts : public DrawingObserver
{
public:
    void pictureChanged(const PictureChange& c) override { wholes.push_back(c.whole); }
    std::vector<bool> wholes;
};

TEST(DocumentPlayback, TheFirstCommandsAloneAndThenTheWholeListAgain)
{
    DrawingDocument doc;
    doc.start(kWidth, kHeight, clBlack, clWhite);
    doc.append(kSquare);
    doc.turnTo(1, 20);
    Parts parts;
    doc.subscribe(parts);
    for (const std::size_t count : { std::size_t { 0 }, std::size_t { 2 }, std::size_t { 4 } }) {
        SCOPED_TRACE(count);
        doc.drawFirst(count);
        EXPECT_EQ(pixels(doc), freshPicture(count, 20));
        EXPECT_EQ(doc.list().count(), kSquare.size()); // the list keeps every record
    }
    // More than the list holds is the whole list.
    doc.drawFirst(99);
    EXPECT_EQ(pixels(doc), freshPicture(kSquare.size(), 20));
    doc.drawFirst(1);
    doc.drawAll();
    EXPECT_EQ(pixels(doc), freshPicture(kSquare.size(), 20));
    EXPECT_EQ(parts.wholes, std::vector<bool>(6, true));

    // A command after a partial picture repaints it whole: its pixels are not the list's.
    doc.drawFirst(1);
    parts.wholes.clear();
    doc.undo();
    EXPECT_EQ(parts.wholes, std::vector<bool> { true });
    EXPECT_EQ(pixels(doc), freshPicture(kSquare.size() - 1, 20));
    // Once the list's picture is back, one command more repaints only its part.
    doc.append(kSquare.back());
    EXPECT_EQ(parts.wholes, (std::vector<bool> { true, false }));
    doc.unsubscribe(parts);
}

TEST(DocumentPlayback, RestoringFromAFileKeepsTheListsNameAndTurnsTheViewBack)
{
    const TempDir dir;
    ASSERT_TRUE(dir.valid());
    const std::string kept = dir.file("kept.pmo");
    ASSERT_TRUE(writeBytes(
        kept, concat({ recordImage(1, 10.0, clGreen, 1), recordImage(4, 45.0, clNavy, 0) })));
    DrawingDocument doc;
    doc.start(kWidth, kHeight, clBlack, clWhite);
    EXPECT_EQ(doc.open(dir.file("mine.pmo")), DrawingDocument::kNoCommandFile);
    doc.append(record(2, 5));
    doc.turnTo(0, 15);
    doc.setZoom(ViewZoom { 2, 3, 4 });

    EXPECT_EQ(doc.restoreFrom(kept), 0);
    ASSERT_EQ(doc.list().count(), 3u);
    EXPECT_EQ(doc.list().record(0).befehl, 2);
    EXPECT_EQ(doc.list().record(1).wert, 10.0);
    EXPECT_EQ(doc.list().record(2).farbe, clNavy);
    EXPECT_FALSE(doc.list().record(2).stift);
    EXPECT_EQ(doc.list().dateiname, dir.file("mine.pmo"));
    EXPECT_EQ(doc.angles().x, 0);
    EXPECT_EQ(doc.list().zoom.scale, 1);
    EXPECT_EQ(doc.list().zoom.shiftX, 0);

    // No file, or one of the wrong length: error 3, nothing appended, the name stays.
    EXPECT_EQ(doc.restoreFrom(dir.file("gone.pmo")), DrawingDocument::kNoCommandFile);
    const std::string odd = dir.file("odd.pmo");
    ASSERT_TRUE(writeBytes(odd, Bytes(25, 0)));
    EXPECT_EQ(doc.restoreFrom(odd), DrawingDocument::kNoCommandFile);
    EXPECT_EQ(doc.list().count(), 3u);
    EXPECT_EQ(doc.list().dateiname, dir.file("mine.pmo"));
}

} // namespace
