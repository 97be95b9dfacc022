// The drawing document against a model kept here: the records a pupil's commands leave, the
// list's name, the scroll angles and the zoom, the notifications a view must hear, and the
// picture of a plain replay of the model's records onto a fresh turtle.

#include "document/DrawingDocument.h"

#include "engine/Redraw.h"
#include "tests/support/FileTestSupport.h"
#ifndef __EMSCRIPTEN__
#include "tests/support/PipeWriter.h"
#endif
#include "tests/support/PlainReplay.h"
#include "tests/support/RecordImages.h"
#include "tests/support/RecordTestSupport.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The replay and the document must share this size, because the pixel comparison walks exactly 200
// x 160 = 32000 entries of both bitmaps.
constexpr int kWidth = 200;
constexpr int kHeight = 160;

// What the document is expected to hold.
struct Model
{
    std::vector<tbefehl> records;
    // The name expected of a document that has neither opened nor saved a file. Tests that do
    // either must set it to the new path before comparing.
    std::string name = "*.pmo";
    double angleX = 0, angleY = 0, angleZ = 0;
    // The turns of the view since it was last turned back, in order.
    std::vector<std::array<double, 3>> turns;
    ViewZoom zoom;
    // These defaults have to agree with what SetUp passes to start(). If they differ, the pictures
    // differ even when the records are the same.
    TColor vg = clBlack;
    TColor hg = clWhite;
    bool glyph = true;
};

// The model's picture: every record through the turtle's own move and a turn computed afresh.
tpumoliste plainPicture(const Model& m)
{
    // The turns are replayed one after the other and not summed per axis, because turns about
    // different axes do not commute: x by 30, y by -45, x by 20 is another view than x by 50, y by
    // -45.
    tpumo view;
    for (const auto& t : m.turns) {
        view.xrotieren(t[0]);
        view.yrotieren(t[1]);
        view.zrotieren(t[2]);
    }
    tpumoliste turtle;
    setUpPicture(turtle, kWidth, kHeight, m.vg, m.hg);
    // Zoom, glyph and view are set before the first record, so that the whole replay runs under
    // the same settings.
    turtle.zoom = m.zoom;
    turtle.sichtbar = m.glyph;
    turtle.clearscreen();
    turtle.aufkurs(view);
    for (const tbefehl& b : m.records) {
        // Colour and pen are taken from the record each time, so a record never depends on the pen
        // its predecessor left. The background passes through unchanged.
        turtle.farben(b.farbe, turtle.hg, tpumoliste::inversfarbe(turtle.hg));
        turtle.stift_ab = b.stift;
        const double w = b.wert;
        // Codes 1 and 2 move; the others come in pairs (3/4, 5/6, 7/8) that turn the same two axes
        // in opposite senses. The first of a pair does not always take the plus sign: 3 turns by
        // -w, but 5 and 7 by +w.
        switch (b.befehl) {
        case 1:
            turtle.vw(w);
            break;
        case 2:
            // Backward is forward by the negated value, so a record with code 2 and value -1000
            // moves 1000 ahead.
            turtle.vw(-w);
            break;
        case 3:
            turnPlainly(turtle.richtung, turtle.links, -w);
            break;
        case 4:
            turnPlainly(turtle.richtung, turtle.links, w);
            break;
        case 5:
            turnPlainly(turtle.oben, turtle.richtung, w);
            break;
        case 6:
            turnPlainly(turtle.oben, turtle.richtung, -w);
            break;
        case 7:
            turnPlainly(turtle.links, turtle.oben, w);
            break;
        case 8:
            turnPlainly(turtle.links, turtle.oben, -w);
            break;
        default:
            break;
        }
    }
    turtle.darstellen();
    return turtle;
}

// Both pictures must be at least kWidth x kHeight, as nothing is checked here; expectMatches
// asserts the document's size before it calls this.
std::size_t differingPixels(const tpumoliste& a, const tpumoliste& b)
{
    std::size_t n = 0;
    for (std::size_t i = 0; i < static_cast<std::size_t>(kWidth) * kHeight; ++i)
        n += a.Bits()[i] != b.Bits()[i];
    return n;
}

// Compares the whole visible state of a document with the model. The ASSERT lines leave only this
// function, so a calling test goes on after a failure here.
void expectMatches(const DrawingDocument& doc, const Model& m)
{
    const tpumoliste& list = doc.list();
    // A different count has to stop the comparison, as the loop below would otherwise ask the list
    // for records it may not have.
    ASSERT_EQ(list.count(), m.records.size());
    for (std::size_t i = 0; i < m.records.size(); ++i)
        expectSameRecord(m.records[i], list.record(i));
    EXPECT_EQ(list.dateiname, m.name);
    // The angles are compared exactly and not within a tolerance: the document must hold the
    // position it was given, not a sum of differences that could carry rounding.
    EXPECT_EQ(doc.angles().x, m.angleX);
    EXPECT_EQ(doc.angles().y, m.angleY);
    EXPECT_EQ(doc.angles().z, m.angleZ);
    EXPECT_EQ(list.zoom.scale, m.zoom.scale);
    EXPECT_EQ(list.zoom.shiftX, m.zoom.shiftX);
    EXPECT_EQ(list.zoom.shiftY, m.zoom.shiftY);
    ASSERT_EQ(list.Width(), kWidth);
    ASSERT_EQ(list.Height(), kHeight);
    // The model is drawn from scratch for each comparison, while the document may have repainted
    // only a part. Equal pixels therefore show that the partial repaints add up to the full
    // picture.
    EXPECT_EQ(differingPixels(list, plainPicture(m)), 0u);
}

// Keeps every notification as a line of text.
class Recorder : public DrawingObserver
{
public:
    void changed(std::size_t firstRow) override
    {
        heard.push_back("changed " + std::to_string(firstRow));
    }
    void viewChanged() override { heard.push_back("view"); }
    void fileNameChanged() override { heard.push_back("name"); }
    void keptWorkChanged() override { heard.push_back("kept"); }
    void pictureChanged(const PictureChange& c) override
    {
        // The text tells only whether the whole picture or a part was repainted; the rectangle
        // itself is kept in last. take() does not reset last, so it always describes the newest
        // repaint.
        heard.push_back(c.whole ? "drawn" : "drawn part");
        last = c;
    }
    // Hands over the lines heard so far and leaves the list empty, so the next call returns only
    // what came in between. Tests also call it without using the result, to drop the notifications
    // of their preparation.
    std::vector<std::string> take()
    {
        std::vector<std::string> h;
        h.swap(heard);
        return h;
    }
    std::vector<std::string> heard;
    PictureChange last;
};

using Heard = std::vector<std::string>;

class DocumentTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The document is started before the recorder subscribes, so nothing that start might
        // announce gets into a test's expectations.
        doc.start(kWidth, kHeight, clBlack, clWhite);
        doc.subscribe(recorder);
    }

    DrawingDocument doc;
    // Declared after doc and so destroyed before it: in each test the recorder ends while still
    // subscribed, and the document must cope with that.
    Recorder recorder;
    Model model;
};

// One typed command and its expected result. An error code of 0 means accepted, and only then is
// wert looked at.
struct EntryCase
{
    const char* name;
    int code;
    const char* text;
    char separator;
    std::int32_t fehler;
    double wert; // when accepted
};

// The cases fix the limits: moves reach 1000 and turns 360 in either direction, so -1000 passes
// while 1000.5, 361 and -360.01 are refused. A point is accepted even where the locale's separator
// is a comma. 1e400 does not fit a double and counts as no number, not as out of range.
const EntryCase kEntryCases[] = {
    { "forward 50", 1, "50", '.', 0, 50 },
    { "backward at its limit", 2, "-1000", '.', 0, -1000 },
    { "comma in a comma locale", 3, "12,5", ',', 0, 12.5 },
    { "point turned into the locale's comma", 4, "7.25", ',', 0, 7.25 },
    { "blanks around the number", 5, " 30 ", '.', 0, 30 },
    { "no number", 1, "abc", '.', DrawingDocument::kNoNumber, 0 },
    { "empty text", 6, "", '.', DrawingDocument::kNoNumber, 0 },
    { "forward beyond its limit", 1, "1000.5", '.', DrawingDocument::kOutOfRange, 0 },
    { "a turn beyond 360", 7, "361", '.', DrawingDocument::kOutOfRange, 0 },
    { "a turn just below -360", 8, "-360.01", '.', DrawingDocument::kOutOfRange, 0 },
    { "beyond a double", 1, "1e400", '.', DrawingDocument::kNoNumber, 0 },
};

TEST_F(DocumentTest, AppendChecksTheValueAsCommandEntryDoes)
{
    // Document and model carry over from case to case. A refused entry is thus compared against
    // the records accepted before it and must leave them, and the picture, as they were.
    for (const EntryCase& c : kEntryCases) {
        SCOPED_TRACE(c.name);
        recorder.take();
        const std::int32_t fehler = doc.append(c.code, c.text, c.separator, clRed, false);
        EXPECT_EQ(fehler, c.fehler);
        if (c.fehler == 0) {
            model.records.push_back(
                record(static_cast<std::uint8_t>(c.code), c.wert, clRed, false));
            // The row told is the index of the new record: after the first accepted case the model
            // holds 1 record, so "changed 0" is expected.
            EXPECT_EQ(
                recorder.take(),
                (Heard { "changed " + std::to_string(model.records.size() - 1), "drawn part" }));
        } else {
            EXPECT_EQ(recorder.take(), Heard {});
        }
        expectMatches(doc, model);
    }
}

TEST_F(DocumentTest, UndoTakesBackTheNewestCommandAndAnEmptyListStaysEmpty)
{
    for (const tbefehl& b : { record(1, 40), record(3, 90), record(1, 30, clBlue) }) {
        doc.append(b);
        model.records.push_back(b);
    }
    recorder.take();
    doc.undo();
    model.records.pop_back();
    // Three records were held, so the one removed had index 2, which is also the number of records
    // left.
    EXPECT_EQ(recorder.take(), (Heard { "changed 2", "drawn part" }));
    expectMatches(doc, model);
    doc.undo();
    doc.undo();
    model.records.clear();
    expectMatches(doc, model);
    recorder.take();
    // Undo on an empty list is still announced, and as a whole repaint, unlike the partial one
    // when a record really goes.
    doc.undo();
    EXPECT_EQ(recorder.take(), (Heard { "changed 0", "drawn" }));
    expectMatches(doc, model);
}

TEST_F(DocumentTest, OneCommandMoreOrLessChangesOnlyThePixelsItReportsAsChanged)
{
    // Each step: the picture before and after differ only inside the reported rectangle.
    const std::vector<tbefehl> steps
        = { record(1, 50), record(3, 120),        record(1, 60, clGreen),
            record(5, 30), record(1, -40, clRed), record(2, 20, clBlack, false),
            record(7, 45), record(1, 35) };
    // Relies on recorder.last describing the step just made, so it must run directly after one
    // append or undo. The rectangle is half open: left and top belong to it, right and bottom do
    // not.
    const auto check = [this](const tpumoliste& before) {
        const PictureChange& c = recorder.last;
        ASSERT_FALSE(c.whole);
        std::size_t inside = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const std::size_t i = static_cast<std::size_t>(y) * kWidth + x;
                const bool differs = before.Bits()[i] != doc.list().Bits()[i];
                const bool in = c.left <= x && x < c.right && c.top <= y && y < c.bottom;
                EXPECT_TRUE(!differs || in) << "pixel " << x << "," << y << " outside";
                inside += in;
            }
        // A rectangle as large as the picture would say nothing.
        EXPECT_LT(inside, static_cast<std::size_t>(kWidth) * kHeight / 2);
    };
    for (const tbefehl& b : steps) {
        SCOPED_TRACE(model.records.size());
        // The old picture must be taken before the command runs; afterwards the document shows
        // only the new one.
        const tpumoliste before = doc.list();
        doc.append(b);
        model.records.push_back(b);
        check(before);
    }
    expectMatches(doc, model);
    // Takes back all eight steps one at a time. The last undo empties the list and must still
    // report a part, since a record was there to remove.
    while (!model.records.empty()) {
        SCOPED_TRACE(model.records.size());
        const tpumoliste before = doc.list();
        doc.undo();
        model.records.pop_back();
        check(before);
        expectMatches(doc, model);
    }
}

TEST_F(DocumentTest, AFarMoveRepaintsTheWholePicture)
{
    // Typed entry would refuse this value, as its limit for moves is 1000. Handed over as a record
    // it must be reported as a whole repaint instead of a rectangle.
    doc.append(record(1, 1e300));
    EXPECT_TRUE(recorder.last.whole);
    // So does a change the last picture did not see.
    doc.list().anfuegen(record(1, 10));
    // The record before this one went straight into the list, past the document. Repainting only
    // for this turn would leave that line out of the picture.
    doc.append(record(3, 10));
    EXPECT_TRUE(recorder.last.whole);
}

TEST_F(DocumentTest, ManyRecordsAppendInOneChange)
{
    // One record is already there, so the first new row is 1 and not 0; that shows the reported
    // row is counted in the whole list.
    doc.append(record(1, 5));
    model.records.push_back(record(1, 5));
    recorder.take();
    std::vector<tbefehl> pattern;
    // Eight sides of 40 with turns of 45 make 8 x 45 = 360 degrees, a closed octagon of 16
    // records.
    for (int i = 0; i < 8; ++i) {
        pattern.push_back(record(1, 40));
        pattern.push_back(record(3, 45));
    }
    doc.append(pattern);
    model.records.insert(model.records.end(), pattern.begin(), pattern.end());
    // The 16 records are told as one change from the first new row on, with one repaint, not as 16
    // separate ones.
    EXPECT_EQ(recorder.take(), (Heard { "changed 1", "drawn" }));
    expectMatches(doc, model);
    // Appending no records is no change, so neither the list nor the picture is announced.
    doc.append(std::vector<tbefehl> {});
    EXPECT_EQ(recorder.take(), Heard {});
}

TEST_F(DocumentTest, RepeatAppendsTheNewestRecordsAgainOrNothing)
{
    for (const tbefehl& b : { record(2, 7), record(1, 30), record(3, 72) }) {
        doc.append(b);
        model.records.push_back(b);
    }
    recorder.take();
    // Takes the newest 2 records 4 more times: the list grows from 3 to 3 + 2 x 4 = 11, and the
    // first new row is 3. The backward move at the front is not repeated.
    doc.repeat(2, 4, 1000);
    for (int i = 0; i < 4; ++i) {
        model.records.push_back(record(1, 30));
        model.records.push_back(record(3, 72));
    }
    EXPECT_EQ(recorder.take(), (Heard { "changed 3", "drawn" }));
    expectMatches(doc, model);
    // More than the list holds, or more than the room: refused, and nothing is told.
    EXPECT_THROW(doc.repeat(20, 1, 1000), std::invalid_argument);
    // 2 records taken 4 times make 8 new ones, just one more than the 7 allowed.
    EXPECT_THROW(doc.repeat(2, 4, 7), std::invalid_argument);
    // The refusal has to come before anything is appended, or a view would show rows that the
    // caller was told had failed.
    EXPECT_EQ(recorder.take(), Heard {});
    expectMatches(doc, model);
}

TEST_F(DocumentTest, ScrollAnglesTurnTheViewByTheirDifferences)
{
    for (const tbefehl& b : { record(1, 60), record(5, 30), record(1, 40, clBlue) }) {
        doc.append(b);
        model.records.push_back(b);
    }
    recorder.take();
    const struct
    {
        int axis;
        double position;
    } kSteps[] = { { 0, 30 }, { 1, -45 }, { 0, 50 }, { 2, 180 }, { 1, -45 } };
    // The positions are absolute while the view turns by differences: x goes to 30 and then to 50,
    // which turns it by only 20. The last step sets y to -45 again, a difference of 0, and is
    // still announced and drawn.
    for (const auto& s : kSteps) {
        // A reference, so that the assignment further down updates the model's own angle; the
        // difference must be taken before that.
        double& angle = s.axis == 0 ? model.angleX : s.axis == 1 ? model.angleY : model.angleZ;
        std::array<double, 3> turn { 0, 0, 0 };
        turn[static_cast<std::size_t>(s.axis)] = s.position - angle;
        model.turns.push_back(turn);
        angle = s.position;
        doc.turnTo(s.axis, s.position);
        EXPECT_EQ(recorder.take(), (Heard { "view", "drawn" }));
        expectMatches(doc, model);
    }
    doc.resetView();
    // After a reset the view starts afresh, so the earlier turns must go from the model as well as
    // the angles.
    model.turns.clear();
    model.angleX = model.angleY = model.angleZ = 0;
    EXPECT_EQ(recorder.take(), (Heard { "view", "drawn" }));
    expectMatches(doc, model);
}

TEST_F(DocumentTest, ClearRemovesEverythingAndTurnsTheViewBack)
{
    doc.append(record(1, 60));
    doc.turnTo(0, 40);
    doc.setZoom(ViewZoom { 2, 5, -3 });
    recorder.take();
    doc.clear();
    // Angle and zoom are both put back, yet the view is told of it once.
    EXPECT_EQ(recorder.take(), (Heard { "changed 0", "view", "drawn" }));
    // The model was never touched in this test, so the match demands an empty list, angles of 0
    // and the default zoom together.
    expectMatches(doc, model);
}

TEST_F(DocumentTest, ZoomFitAndPictureSettingsDrawAnew)
{
    for (const tbefehl& b : { record(1, 20), record(3, 90), record(1, 10) }) {
        doc.append(b);
        model.records.push_back(b);
    }
    recorder.take();
    doc.setZoom(ViewZoom { 1.5, 10, 4 });
    model.zoom = ViewZoom { 1.5, 10, 4 };
    EXPECT_EQ(recorder.take(), (Heard { "view", "drawn" }));
    expectMatches(doc, model);

    // The lines run from (0, 0) 20 units right, then 10 up in the picture plane: the fit makes
    // the larger side fill the picture within the margin.
    doc.fit();
    // The fitted zoom is read from the document and not computed here. The scale therefore gets a
    // bound of its own, and the comparison after it only shows that the picture is drawn with that
    // zoom.
    const ViewZoom fitted = doc.list().zoom;
    // At scale 5 the 20 units would cover only 100 of the 200 pixels of width, so a drawing that
    // fills the picture needs more.
    EXPECT_GT(fitted.scale, 5);
    model.zoom = fitted;
    expectMatches(doc, model);
    recorder.take();

    doc.setColours(clRed, clWhite);
    EXPECT_EQ(recorder.take(), Heard {}) << "a new foreground draws nothing";
    EXPECT_EQ(doc.list().vg, clRed);
    // Only the background differs from the call before, and that alone makes the picture be drawn
    // anew.
    doc.setColours(clRed, clNavy);
    model.vg = clRed;
    model.hg = clNavy;
    EXPECT_EQ(recorder.take(), Heard { "drawn" });
    expectMatches(doc, model);
    doc.setGlyphShown(false);
    model.glyph = false;
    expectMatches(doc, model);
}

TEST_F(DocumentTest, ZoomStepsKeepTheirPointWhereItIs)
{
    // Two steps double the scale about the middle; the shift stays.
    doc.zoomBy(std::sqrt(2.0));
    doc.zoomBy(std::sqrt(2.0));
    // Compared within a tolerance because the square of the rounded root of 2 is not exactly 2 in
    // a double.
    EXPECT_NEAR(doc.list().zoom.scale, 2, 1e-12);
    EXPECT_EQ(doc.list().zoom.shiftX, 0);
    EXPECT_EQ(doc.list().zoom.shiftY, 0);
    // Back to the default zoom, so that the shifts expected below start from 0.
    doc.setZoom(ViewZoom {});
    // About the point (150, 40) of the 200 x 160 picture, 50 right of and 40 above the middle:
    // it stays where it is, so the middle moves 50 left and 40 down.
    doc.zoomAt(2, 150, 40);
    EXPECT_EQ(doc.list().zoom.scale, 2);
    // With no shift before, the new one is the point's offset from the middle minus the factor
    // times that offset: 50 - 2 x 50 = -50 across, and -40 - 2 x -40 = 40 down.
    EXPECT_EQ(doc.list().zoom.shiftX, -50);
    EXPECT_EQ(doc.list().zoom.shiftY, 40);
    recorder.take();
    doc.moveBy(5, -3);
    // moveBy adds to the shift as given, without multiplying by the scale of 2: -50 + 5 = -45 and
    // 40 - 3 = 37.
    EXPECT_EQ(doc.list().zoom.shiftX, -45);
    EXPECT_EQ(doc.list().zoom.shiftY, 37);
    EXPECT_EQ(recorder.take(), (Heard { "view", "drawn" }));
    model.zoom = doc.list().zoom;
    expectMatches(doc, model);
}

TEST_F(DocumentTest, FitOfAnEmptyDrawingIsOneToOne)
{
    doc.setZoom(ViewZoom { 3, 1, 1 });
    // Without lines there is no extent to derive a scale from; fit then returns to scale 1 and no
    // shift instead of keeping the zoom of 3.
    doc.fit();
    EXPECT_EQ(doc.list().zoom.scale, 1);
    EXPECT_EQ(doc.list().zoom.shiftX, 0);
    EXPECT_EQ(doc.list().zoom.shiftY, 0);
}

class DocumentFileTest : public DocumentTest
{
protected:
    // Lets a list of its own write the file, so the tests read what saving really produces.
    // Returns the full path, which is also the name the document should bear after opening it.
    std::string writeFile(const char* name, const std::vector<tbefehl>& records)
    {
        tpumoliste source;
        for (const tbefehl& b : records)
            source.anfuegen(b);
        source.dateiname = dir.file(name);
        source.speichern();
        return source.dateiname;
    }
    TempDir dir;
};

TEST_F(DocumentFileTest, OpenAppendsTheFileAndTurnsTheViewBack)
{
    const std::vector<tbefehl> inFile = { record(1, 30, clRed), record(4, 60), record(1, 30) };
    const std::string path = writeFile("a.pmo", inFile);
    // A command given before opening must survive it: the file's records go behind this one, so
    // the first changed row is 1.
    doc.append(record(2, 10));
    model.records.push_back(record(2, 10));
    doc.turnTo(2, 15);
    doc.setZoom(ViewZoom { 2, 0, 0 });
    recorder.take();
    EXPECT_EQ(doc.open(path), 0);
    model.records.insert(model.records.end(), inFile.begin(), inFile.end());
    model.name = path;
    // One opening tells name, rows, view and picture once each. The model keeps angles of 0 and
    // the default zoom, so the match also shows that the turn of 15 and the scale of 2 are gone.
    EXPECT_EQ(recorder.take(), (Heard { "name", "changed 1", "view", "drawn" }));
    expectMatches(doc, model);

    EXPECT_EQ(doc.open(dir.file("missing.pmo")), DrawingDocument::kNoCommandFile);
    // The name is taken over even though the file cannot be read, and is the only thing announced;
    // records and picture stay.
    model.name = dir.file("missing.pmo");
    EXPECT_EQ(recorder.take(), Heard { "name" });
    expectMatches(doc, model);
}

#ifndef __EMSCRIPTEN__ // a pipe needs a second process
TEST_F(DocumentFileTest, AFileThatFailsHalfwayKeepsAndShowsWhatWasRead)
{
    // A pipe is read to its end, which tears the last record: the whole ones stay.
    Bytes bytes(kRecordSize * 2 + 10, 0);
    for (std::size_t i = 0; i < 2; ++i) {
        const tbefehl b = record(1, 25 + static_cast<double>(i));
        // The file's layout, not the record's in memory (which is smaller on 32-bit x86).
        const Bytes image = recordImage(b);
        // Each image goes to its own multiple of the record size. The 10 bytes behind the second
        // stay zero and form the torn record.
        std::copy(image.begin(), image.end(), bytes.begin() + kRecordSize * i);
        model.records.push_back(b);
    }
    PipeWriter pipe(bytes);
    ASSERT_TRUE(pipe.valid());
    EXPECT_THROW(doc.open(pipe.path()), std::exception);
    // The name and the rows read are announced although open throws, so a view is not left with an
    // old list. Unlike after a complete opening, no change of view is told.
    EXPECT_EQ(recorder.take(), (Heard { "name", "changed 0", "drawn" }));
    model.name = pipe.path();
    expectMatches(doc, model);
}
#endif

TEST_F(DocumentFileTest, SaveWritesIntoTheFolderAndRefusesWhatSavingRefuses)
{
    doc.append(record(1, 70, clMaroon));
    model.records.push_back(record(1, 70, clMaroon));
    const std::string folder = dir.path();
    recorder.take();
    // The leading slash does not lead out of the folder or double the separator, and the ending is
    // added: "/haus" becomes the folder followed by "/haus.pmo".
    EXPECT_EQ(doc.save("/haus", folder), 0);
    model.name = folder + "/haus.pmo";
    EXPECT_EQ(recorder.take(), Heard { "name" });
    expectMatches(doc, model);
    // Read back into a fresh document: the same records.
    DrawingDocument other;
    // Started with the same size and colours as doc, so the same model can be held against it.
    other.start(kWidth, kHeight, clBlack, clWhite);
    EXPECT_EQ(other.open(model.name), 0);
    expectMatches(other, model);

    EXPECT_EQ(doc.save("/", folder), DrawingDocument::kRefusedFileName);
    // A refused name still becomes the list's name, just as a missing file's does; the empty name
    // below behaves alike.
    model.name = "/";
    expectMatches(doc, model);
    EXPECT_EQ(doc.save("", folder), DrawingDocument::kRefusedFileName);
    model.name = "";
    expectMatches(doc, model);
}

// A living window's mirror is told from a left one by the lock its window holds; Emscripten's
// flock always succeeds, so there every mirror looks left (the page keeps its work in the
// browser's storage instead).
#ifndef __EMSCRIPTEN__
TEST_F(DocumentFileTest, TheMirrorFollowsEveryChangeAndRestoreAppendsALeftDrawing)
{
    const std::string state = dir.file("state");
    {
        // Lives in a block of its own and calls leave() at the end, so that its mirror counts as
        // left by the time doc looks into the same place.
        DrawingDocument first;
        first.start(kWidth, kHeight, clBlack, clWhite);
        first.keepIn(state, 8);
        first.append(record(1, 10));
        first.append(record(3, 90));
        first.append(record(1, 20));
        // The mirror must follow the undo too: of three commands two are left, which is the count
        // restore reports below.
        first.undo();
        first.leave();
    }
    recorder.take();
    doc.keepIn(state, 8);
    EXPECT_EQ(recorder.take(), Heard { "kept" });
    EXPECT_TRUE(doc.offersLeftDrawing());
    // A command and a turned view before restoring show that the left records go behind the
    // present ones and that the view is turned back.
    doc.append(record(2, 5));
    doc.turnTo(0, 20);
    recorder.take();
    const Restoration restored = doc.restore();
    EXPECT_EQ(restored.outcome, Restoration::Outcome::restored);
    EXPECT_EQ(restored.info.count, 2u);
    EXPECT_EQ(restored.info.total, 2u);
    EXPECT_FALSE(restored.info.cleared);
    model.records = { record(2, 5), record(1, 10), record(3, 90) };
    EXPECT_EQ(recorder.take(), (Heard { "changed 1", "view", "drawn", "kept" }));
    expectMatches(doc, model);
    EXPECT_FALSE(doc.offersLeftDrawing());
    // Nothing more to restore: nothing changes.
    EXPECT_EQ(doc.restore().outcome, Restoration::Outcome::nothing);
    // Even a restore that finds nothing tells that the kept work may have changed, but neither
    // rows nor picture.
    EXPECT_EQ(recorder.take(), Heard { "kept" });
    expectMatches(doc, model);
    // Without leaving, doc would still hold its mirror, and the next document could not take it
    // for a left one.
    doc.leave();

    // This window's mirror holds its whole list for the next start.
    DrawingDocument next;
    next.start(kWidth, kHeight, clBlack, clWhite);
    next.keepIn(state, 8);
    EXPECT_EQ(next.restore().outcome, Restoration::Outcome::restored);
    expectMatches(next, model);
}

TEST_F(DocumentFileTest, WhatClearingRemovedIsOfferedUntilTheNextCommand)
{
    doc.keepIn(dir.file("state"), 8);
    for (const tbefehl& b : { record(1, 10), record(3, 90), record(1, 20, clRed) }) {
        doc.append(b);
        model.records.push_back(b);
    }
    recorder.take();
    EXPECT_FALSE(doc.offersLeftDrawing());
    doc.clear();
    EXPECT_EQ(recorder.take(), (Heard { "changed 0", "view", "drawn", "kept" }));
    EXPECT_TRUE(doc.offersLeftDrawing());
    const Restoration back = doc.restore();
    // The outcome keeps a drawing cleared in this window apart from one left by another, for which
    // restored is returned.
    EXPECT_EQ(back.outcome, Restoration::Outcome::cleared);
    EXPECT_EQ(back.info.count, 3u);
    EXPECT_EQ(recorder.take(), (Heard { "changed 0", "view", "drawn", "kept" }));
    // The model was not emptied along with the document, so it still holds the three records that
    // must come back, colours included.
    expectMatches(doc, model);
    EXPECT_FALSE(doc.offersLeftDrawing());

    // A command after clearing starts the kept drawing over: nothing is offered any more.
    doc.clear();
    recorder.take();
    doc.append(record(2, 5));
    model.records = { record(2, 5) };
    EXPECT_EQ(recorder.take(), (Heard { "changed 0", "drawn part", "kept" }));
    EXPECT_FALSE(doc.offersLeftDrawing());
    EXPECT_EQ(doc.restore().outcome, Restoration::Outcome::nothing);
    expectMatches(doc, model);
}
#endif

// An observer and a document may end in either order; neither calls into the other afterwards
// (the sanitizer tree would tell).
TEST_F(DocumentTest, ObserversAndDocumentsEndInEitherOrder)
{
    auto early = std::make_unique<Recorder>();
    doc.subscribe(*early);
    // Ends the observer while it is still subscribed; the next append must reach only the
    // fixture's recorder.
    early.reset();
    doc.append(record(1, 5));
    EXPECT_EQ(recorder.take(), (Heard { "changed 0", "drawn part" }));

    Recorder outliving;
    {
        DrawingDocument shortLived;
        shortLived.start(kWidth, kHeight, clBlack, clWhite);
        shortLived.subscribe(outliving);
        // Follows two documents at once. When the inner one ends, only that link may go; the undo
        // further down shows that this one still works.
        doc.subscribe(outliving);
        shortLived.append(record(1, 5));
        EXPECT_EQ(outliving.take(), (Heard { "changed 0", "drawn part" }));
    }
    // Still following the document that lives on.
    doc.undo();
    EXPECT_EQ(outliving.take(), (Heard { "changed 0", "drawn part" }));
    // A copy follows nothing.
    Recorder copy = outliving;
    doc.append(record(1, 5));
    // The copy was made after take() had emptied the original, so any line in it could only come
    // from a notification of its own.
    EXPECT_EQ(copy.take(), Heard {});
}

// An observer that ends another one while it is told: the ended one is not told.
TEST_F(DocumentTest, AnObserverEndedWhileOthersAreToldHearsNothing)
{
    // Records the change first and then destroys the other observer, in the middle of the
    // document's round of telling.
    struct Ender : Recorder
    {
        std::unique_ptr<Recorder>* victim = nullptr;
        void changed(std::size_t firstRow) override
        {
            Recorder::changed(firstRow);
            victim->reset();
        }
    };
    Ender ender;
    auto victim = std::make_unique<Recorder>();
    ender.victim = &victim;
    // Subscribed ahead of the victim. The append also tells of the picture after the rows, so the
    // document still has something to tell once the victim is gone.
    doc.subscribe(ender);
    doc.subscribe(*victim);
    doc.append(record(1, 5));
    EXPECT_EQ(victim, nullptr);
    EXPECT_EQ(ender.take(), (Heard { "changed 0", "drawn part" }));
}

// While it tells of a change the document says so, for observers whose own events would change it.
TEST_F(DocumentTest, TheDocumentSaysWhileItTells)
{
    struct Asker : Recorder
    {
        const DrawingDocument* doc = nullptr;
        // One entry for each change of rows or picture heard, holding what the document answered
        // at that moment.
        std::vector<bool> telling;
        void changed(std::size_t firstRow) override
        {
            Recorder::changed(firstRow);
            telling.push_back(doc->telling());
        }
        void pictureChanged(const PictureChange& c) override
        {
            Recorder::pictureChanged(c);
            telling.push_back(doc->telling());
        }
    };
    Asker asker;
    // Must be set before subscribing, as the callbacks use the pointer without checking it.
    asker.doc = &doc;
    doc.subscribe(asker);
    EXPECT_FALSE(doc.telling());
    doc.append(record(1, 5));
    doc.undo();
    // Append and undo each tell of rows and then of the picture, which makes 2 x 2 = 4 answers.
    EXPECT_EQ(asker.telling, std::vector<bool>(4, true));
    EXPECT_FALSE(doc.telling());
}

TEST_F(DocumentTest, AnObserverThatLeftHearsNothing)
{
    Recorder other;
    doc.subscribe(other);
    // A second subscription of the same observer adds nothing, and so a single unsubscribe is
    // enough to end it.
    doc.subscribe(other);
    doc.append(record(1, 5));
    EXPECT_EQ(other.take(), (Heard { "changed 0", "drawn part" })) << "subscribed once";
    doc.unsubscribe(other);
    doc.append(record(1, 5));
    EXPECT_EQ(other.take(), Heard {});
}

} // namespace
