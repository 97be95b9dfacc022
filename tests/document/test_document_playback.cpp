// What the browser's page asks of the document besides the window's commands: the picture of a
// playback (the first commands only) and a drawing restored from a file of the page's own.
// Oracles: a fresh document given only those records, and hand-written file bytes.

#include "document/DrawingDocument.h"
#include "engine/Redraw.h"

#include "tests/support/FileTestSupport.h"
#include "tests/support/RecordImages.h"
#include "tests/support/RecordTestSupport.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 160;
constexpr int kHeight = 120;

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
        EXPECT_EQ(doc.shownCount(), count);
        EXPECT_EQ(pixels(doc), freshPicture(count, 20));
        EXPECT_EQ(doc.list().count(), kSquare.size()); // the list keeps every record
    }
    // More than the list holds is the whole list.
    doc.drawFirst(99);
    EXPECT_EQ(doc.shownCount(), kSquare.size());
    EXPECT_EQ(pixels(doc), freshPicture(kSquare.size(), 20));
    doc.drawFirst(1);
    doc.drawAll();
    EXPECT_EQ(doc.shownCount(), kSquare.size());
    EXPECT_EQ(pixels(doc), freshPicture(kSquare.size(), 20));
    EXPECT_EQ(parts.wholes, std::vector<bool>(6, true));

    // A command after a partial picture repaints it whole: its pixels are not the list's.
    doc.drawFirst(1);
    parts.wholes.clear();
    doc.undo();
    EXPECT_EQ(doc.shownCount(), kSquare.size() - 1);
    EXPECT_EQ(parts.wholes, std::vector<bool> { true });
    EXPECT_EQ(pixels(doc), freshPicture(kSquare.size() - 1, 20));
    // Once the list's picture is back, one command more repaints only its part.
    doc.append(kSquare.back());
    EXPECT_EQ(parts.wholes, (std::vector<bool> { true, false }));
    doc.unsubscribe(parts);
}

// The records replayed onto a fresh list ratio times the size, through a fresh view given the
// document's turns about y: the scale and the glyph times ratio, the origin where it shows on the
// document's picture.
std::vector<std::uint32_t> freshDevicePictureOf(const std::vector<tbefehl>& records,
                                                const std::vector<double>& turnsY, double ratio,
                                                const ViewZoom& zoom, bool glyph = true)
{
    const int width = static_cast<int>(std::lround(kWidth * ratio));
    const int height = static_cast<int>(std::lround(kHeight * ratio));
    tpumoliste fresh;
    setUpPicture(fresh, width, height, clBlack, clWhite);
    fresh.zoom.scale = zoom.scale * ratio;
    fresh.zoom.shiftX = (kWidth / 2 + zoom.shiftX) * ratio - width / 2;
    fresh.zoom.shiftY = (kHeight / 2 + zoom.shiftY) * ratio - height / 2;
    fresh.groesse = kGlyphSize * ratio;
    fresh.sichtbar = glyph;
    for (const tbefehl& b : records)
        fresh.anfuegen(b);
    tpumo view;
    for (const double turn : turnsY)
        view.yrotieren(turn);
    redraw(view, fresh, 0, 0, 0);
    const std::uint32_t* bits = fresh.Canvas().Bits();
    return { bits, bits + static_cast<std::size_t>(width) * height };
}

// The first count records of kSquare so, under one turn about y.
std::vector<std::uint32_t> freshDevicePicture(std::size_t count, double turnY, double ratio,
                                              const ViewZoom& zoom)
{
    return freshDevicePictureOf(
        std::vector<tbefehl>(kSquare.begin(), kSquare.begin() + static_cast<std::ptrdiff_t>(count)),
        { turnY }, ratio, zoom);
}

std::vector<std::uint32_t> devicePixels(const DrawingDocument& doc)
{
    const tpumoliste* device = doc.devicePicture();
    if (device == nullptr)
        return {};
    const std::uint32_t* bits = device->Canvas().Bits();
    return { bits, bits + static_cast<std::size_t>(device->Width()) * device->Height() };
}

TEST(DocumentPlayback, TheDevicePictureIsTheListsPictureAtTheScreensResolution)
{
    DrawingDocument doc;
    doc.start(kWidth, kHeight, clBlack, clWhite);
    doc.append(kSquare);
    doc.turnTo(1, 20);
    EXPECT_EQ(doc.devicePicture(), nullptr);
    Parts parts;
    doc.subscribe(parts);
    const std::vector<std::uint32_t> logical = pixels(doc);

    for (const double ratio : { 2.0, 1.5, 1.25 }) {
        SCOPED_TRACE(ratio);
        doc.setDeviceRatio(ratio);
        EXPECT_EQ(devicePixels(doc), freshDevicePicture(kSquare.size(), 20, ratio, ViewZoom {}));
    }
    // A change of the screen is no change of the drawing: nobody hears of it, and the list's
    // picture stays as it is.
    EXPECT_TRUE(parts.wholes.empty());
    EXPECT_EQ(pixels(doc), logical);

    doc.setDeviceRatio(2);
    doc.drawFirst(2);
    EXPECT_EQ(devicePixels(doc), freshDevicePicture(2, 20, 2, ViewZoom {}));
    doc.drawFirst(4);
    EXPECT_EQ(devicePixels(doc), freshDevicePicture(4, 20, 2, ViewZoom {}));
    // The list's own picture, for whoever reads it, and once the screen is back at ratio 1.
    doc.drawListPicture();
    EXPECT_EQ(pixels(doc), freshPicture(4, 20));
    doc.drawFirst(2);
    doc.setDeviceRatio(1);
    EXPECT_EQ(pixels(doc), freshPicture(2, 20));
    doc.setDeviceRatio(2);
    EXPECT_EQ(devicePixels(doc), freshDevicePicture(2, 20, 2, ViewZoom {}));
    doc.drawFirst(3);
    doc.drawAll();
    EXPECT_EQ(pixels(doc), freshPicture(kSquare.size(), 20));
    EXPECT_EQ(devicePixels(doc), freshDevicePicture(kSquare.size(), 20, 2, ViewZoom {}));
    doc.undo();
    EXPECT_EQ(devicePixels(doc), freshDevicePicture(kSquare.size() - 1, 20, 2, ViewZoom {}));
    doc.zoomBy(2);
    doc.moveBy(7, -3);
    const ViewZoom zoom = doc.list().zoom;
    EXPECT_EQ(devicePixels(doc), freshDevicePicture(kSquare.size() - 1, 20, 2, zoom));
    doc.append(kSquare.back());
    EXPECT_EQ(devicePixels(doc), freshDevicePicture(kSquare.size(), 20, 2, zoom));

    // Back at ratio 1, or at a ratio no screen has, there is no picture apart.
    doc.setDeviceRatio(1);
    EXPECT_EQ(doc.devicePicture(), nullptr);
    doc.setDeviceRatio(2);
    ASSERT_NE(doc.devicePicture(), nullptr);
    for (const double wrong : { std::numeric_limits<double>::quiet_NaN(), 0.0, -2.0,
                                std::numeric_limits<double>::infinity() }) {
        doc.setDeviceRatio(wrong);
        EXPECT_EQ(doc.devicePicture(), nullptr);
        EXPECT_EQ(doc.deviceRatio(), 1);
        doc.setDeviceRatio(2);
    }
    doc.unsubscribe(parts);
}

class LastChange : public DrawingObserver
{
public:
    void pictureChanged(const PictureChange& c) override { last = c; }
    PictureChange last;
};

// How many pixels of the device picture differ from before outside what the change of the
// list's picture covers on the screen: its rectangle times the ratio.
std::size_t deviceChangesOutside(const std::vector<std::uint32_t>& before,
                                 const DrawingDocument& doc, const PictureChange& change)
{
    if (change.whole)
        return 0;
    const std::vector<std::uint32_t> after = devicePixels(doc);
    if (before.size() != after.size())
        return after.size();
    const double r = doc.deviceRatio();
    const int width = doc.devicePicture()->Width();
    std::size_t n = 0;
    for (std::size_t i = 0; i < after.size(); ++i) {
        const double x = static_cast<double>(i % static_cast<std::size_t>(width));
        const double y = static_cast<double>(i / static_cast<std::size_t>(width));
        const bool inside = change.left * r <= x && x < change.right * r && change.top * r <= y
            && y < change.bottom * r;
        n += before[i] != after[i] && !inside ? 1 : 0;
    }
    return n;
}

// The steps in which the device picture is the last one with the new commands drawn on
// (playback steps forward, appended commands), mixed with those that draw it anew (a step back,
// undo, a turned view, the glyph hidden or shown), each against a fresh replay of what the
// picture must show.
TEST(DocumentPlayback, TheDevicePictureFollowsPlaybackStepsAppendsUndoAndTurns)
{
    for (const double ratio : { 2.0, 1.5 }) {
        SCOPED_TRACE(ratio);
        DrawingDocument doc;
        doc.start(kWidth, kHeight, clBlack, clWhite);
        std::vector<tbefehl> records(kSquare.begin(), kSquare.begin() + 3);
        doc.append(records);
        std::vector<double> turns { 20 };
        doc.turnTo(1, 20);
        doc.setDeviceRatio(ratio);
        bool glyph = true;
        const auto expectShows = [&](std::size_t count, const char* step) {
            SCOPED_TRACE(step);
            EXPECT_EQ(
                devicePixels(doc),
                freshDevicePictureOf(
                    std::vector<tbefehl>(records.begin(),
                                         records.begin() + static_cast<std::ptrdiff_t>(count)),
                    turns, ratio, ViewZoom {}, glyph));
        };

        LastChange change;
        doc.subscribe(change);
        for (std::size_t count = 0; count <= records.size(); ++count) {
            const std::vector<std::uint32_t> before = devicePixels(doc);
            doc.drawFirst(count);
            expectShows(count, "a playback step");
            // A step forward repaints only where its commands and the glyph changed the picture.
            EXPECT_EQ(change.last.whole, count == 0);
            EXPECT_EQ(deviceChangesOutside(before, doc, change.last), 0u);
        }
        doc.drawAll();
        expectShows(records.size(), "the playback at its end");
        records.push_back(kSquare[3]);
        doc.append(kSquare[3]);
        expectShows(records.size(), "a command appended");
        records.push_back(kSquare[4]);
        doc.append(kSquare[4]);
        expectShows(records.size(), "another appended");
        records.pop_back();
        doc.undo();
        expectShows(records.size(), "undo");
        records.push_back(kSquare[1]);
        doc.append(kSquare[1]);
        expectShows(records.size(), "a command appended after undo");
        doc.drawFirst(3);
        expectShows(3, "a step back");
        turns.push_back(15);
        doc.turnTo(1, 35);
        expectShows(records.size(), "the view turned");
        doc.drawFirst(1);
        expectShows(1, "a playback step of the turned view");
        doc.drawFirst(4);
        expectShows(4, "the next step");
        glyph = false;
        doc.setGlyphShown(false);
        expectShows(records.size(), "the glyph hidden");
        doc.drawFirst(2);
        const std::vector<std::uint32_t> before = devicePixels(doc);
        doc.drawFirst(3);
        expectShows(3, "a playback step without the glyph");
        EXPECT_FALSE(change.last.whole);
        EXPECT_EQ(deviceChangesOutside(before, doc, change.last), 0u);
        doc.drawAll();
        expectShows(records.size(), "its end");
        glyph = true;
        doc.setGlyphShown(true);
        records.push_back(kSquare[2]);
        doc.append(kSquare[2]);
        expectShows(records.size(), "the glyph shown and a command appended");
        doc.unsubscribe(change);
    }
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
