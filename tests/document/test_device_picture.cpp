// The picture at a screen's device pixel ratio, drawn on from the last one wherever only records
// were added, against the oracle of a plain replay of the same records onto a fresh turtle of
// the device's size. Each case is a sequence of steps as the document takes them: playback
// steps, appends, undo, a turned view, the glyph hidden and shown, zoom, colours and sizes.

#include "document/DevicePicture.h"

#include "engine/Redraw.h"
#include "tests/support/PlainReplay.h"
#include "tests/support/RecordTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 120;
constexpr int kHeight = 90;

// A walk whose glyph stands in a new place after every record, and whose later lines leave the
// earlier places of the glyph uncovered: a glyph left behind shows.
const std::vector<tbefehl> kWalk = {
    record(1, 30, clRed),
    record(4, 90),
    record(1, 20, clBlue),
    record(5, 30),
    record(1, 25),
    record(3, 135),
    record(1, 35, clGreen, false),
    record(1, 15, clNavy),
    record(7, 40),
    record(2, 10, clMaroon),
};

// What the test keeps of the drawing: the records and how it is looked at.
struct Drawing
{
    std::vector<tbefehl> records;
    std::vector<double> turnsY;
    ViewZoom zoom;
    int width = kWidth, height = kHeight;
    TColor hg = clWhite;
    bool glyph = true;
    double ratio = 2;
};

tpumo viewOf(const Drawing& d)
{
    tpumo view;
    for (const double turn : d.turnsY)
        view.yrotieren(turn);
    return view;
}

// The first count records plainly replayed onto a fresh turtle of ratio times the size: the
// scale and the glyph times the ratio, the origin where it shows on the picture of the list.
std::vector<std::uint32_t> plainDevicePixels(const Drawing& d, std::size_t count)
{
    const int width = static_cast<int>(std::lround(d.width * d.ratio));
    const int height = static_cast<int>(std::lround(d.height * d.ratio));
    tpumoliste fresh;
    setUpPicture(fresh, width, height, clBlack, d.hg);
    fresh.zoom.scale = d.zoom.scale * d.ratio;
    fresh.zoom.shiftX = (d.width / 2 + d.zoom.shiftX) * d.ratio - width / 2;
    fresh.zoom.shiftY = (d.height / 2 + d.zoom.shiftY) * d.ratio - height / 2;
    fresh.groesse = kGlyphSize * d.ratio;
    fresh.sichtbar = d.glyph;
    drawPlainly(fresh, viewOf(d),
                std::vector<tbefehl>(d.records.begin(),
                                     d.records.begin() + static_cast<std::ptrdiff_t>(count)));
    const std::uint32_t* bits = fresh.Canvas().Bits();
    return { bits, bits + static_cast<std::size_t>(width) * height };
}

std::vector<std::uint32_t> pixelsOf(const tpumoliste& picture)
{
    const std::uint32_t* bits = picture.Canvas().Bits();
    return { bits, bits + static_cast<std::size_t>(picture.Width()) * picture.Height() };
}

// How many pixels of picture differ from before outside change (all of them when the sizes
// differ, or when the change is the whole picture and nothing was before).
std::size_t changedOutside(const std::vector<std::uint32_t>& before, const tpumoliste& picture,
                           const PictureChange& change)
{
    if (change.whole)
        return 0;
    const std::vector<std::uint32_t> after = pixelsOf(picture);
    if (before.size() != after.size())
        return after.size();
    std::size_t n = 0;
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * picture.Width() + x;
            const bool inside
                = change.left <= x && x < change.right && change.top <= y && y < change.bottom;
            n += before[i] != after[i] && !inside ? 1 : 0;
        }
    return n;
}

// How many pixels differ (all of them when the sizes differ).
std::size_t differingPixels(const std::vector<std::uint32_t>& a,
                            const std::vector<std::uint32_t>& b)
{
    if (a.size() != b.size())
        return std::max(a.size(), b.size());
    std::size_t n = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        n += a[i] != b[i] ? 1 : 0;
    return n;
}

struct Step
{
    // n is what the step needs of a number: the records drawn (draw; all when below 0), the
    // record of kWalk appended (append) or put in place of the newest (replaceNewest), the
    // degrees the view turns about y (turn), whether the glyph shows (glyph, 1 or 0), the scale
    // times n / 2 with the picture moved by n pixels (zoom), the ratio n / 4 (ratio), the pixels
    // the picture grows by to the right (widen) or downwards (heighten). undo takes back the
    // newest record, background makes it yellow.
    enum Kind {
        draw,
        append,
        undo,
        replaceNewest,
        turn,
        glyph,
        zoom,
        background,
        ratio,
        widen,
        heighten
    };
    Kind kind;
    int n = -1;
    // For draw: whether the picture must be the last one drawn on.
    bool goesOn = false;
};

struct Case
{
    const char* name;
    // The records at the start (of kWalk).
    std::size_t start;
    std::vector<Step> steps;
};

Step drawn(int n, bool goesOn)
{
    return { Step::draw, n, goesOn };
}

const Case kCases[] = {
    { "playback steps forward draw on",
      kWalk.size(),
      { drawn(0, false), drawn(1, true), drawn(3, true), drawn(3, true), drawn(6, true),
        drawn(-1, true) } },
    { "a step back draws anew, and on from there",
      kWalk.size(),
      { drawn(6, false), drawn(2, false), drawn(5, true), drawn(-1, true) } },
    { "appended commands draw on, undo draws anew",
      4,
      { drawn(-1, false),
        { Step::append, 4 },
        drawn(-1, true),
        { Step::append, 5 },
        { Step::append, 6 },
        drawn(-1, true),
        { Step::undo },
        drawn(-1, false),
        { Step::append, 7 },
        drawn(-1, true) } },
    { "the newest command replaced: as many commands, drawn anew",
      6,
      { drawn(-1, false),
        { Step::replaceNewest, 9 },
        drawn(-1, false),
        { Step::append, 7 },
        drawn(-1, true) } },
    { "undo below the playback's position",
      kWalk.size(),
      { drawn(5, false),
        { Step::undo },
        { Step::undo },
        { Step::undo },
        { Step::undo },
        { Step::undo },
        { Step::undo },
        drawn(-1, false),
        { Step::append, 4 },
        drawn(-1, true) } },
    { "undo of commands beyond the playback's position keeps its picture",
      kWalk.size(),
      { drawn(4, false), { Step::undo }, { Step::undo }, drawn(6, true), drawn(-1, true) } },
    { "a turn of the view between steps",
      kWalk.size(),
      { drawn(2, false),
        { Step::turn, 25 },
        drawn(4, false),
        drawn(7, true),
        { Step::turn, -25 },
        drawn(7, false),
        drawn(-1, true) } },
    { "the glyph hidden and shown between steps",
      kWalk.size(),
      { drawn(2, false),
        { Step::glyph, 0 },
        drawn(3, false),
        drawn(5, true),
        { Step::glyph, 1 },
        drawn(5, false),
        drawn(8, true) } },
    { "zoom, background, ratio and size each draw anew",
      kWalk.size(),
      { drawn(2, false),
        { Step::zoom, 3 },
        drawn(3, false),
        drawn(4, true),
        { Step::background },
        drawn(5, false),
        drawn(6, true),
        { Step::ratio, 6 },
        drawn(7, false),
        drawn(8, true),
        { Step::widen, 9 },
        drawn(9, false),
        drawn(9, true),
        { Step::heighten, 5 },
        drawn(9, false),
        drawn(-1, true) } },
};

TEST(DevicePicture, DrawnOnOrAnewItIsAPlainReplayAtTheDeviceSize)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        Drawing d;
        tpumoliste liste;
        setUpPicture(liste, kWidth, kHeight, clBlack, clWhite);
        for (std::size_t i = 0; i < c.start; ++i) {
            liste.anfuegen(kWalk[i]);
            d.records.push_back(kWalk[i]);
        }
        tpumo view;
        DevicePicture picture;
        for (std::size_t s = 0; s < c.steps.size(); ++s) {
            const Step& step = c.steps[s];
            SCOPED_TRACE("step " + std::to_string(s));
            switch (step.kind) {
            case Step::draw: {
                const std::size_t count
                    = step.n < 0 ? d.records.size() : static_cast<std::size_t>(step.n);
                const std::vector<std::uint32_t> before = pixelsOf(picture.picture());
                picture.draw(view, liste, d.ratio, count);
                EXPECT_EQ(picture.wentOn(), step.goesOn);
                // Drawn on, the change is the part that changed; drawn anew, all of it.
                EXPECT_EQ(picture.changed().whole, !step.goesOn);
                EXPECT_EQ(changedOutside(before, picture.picture(), picture.changed()), 0u);
                EXPECT_EQ(picture.drawn(), count);
                EXPECT_EQ(differingPixels(pixelsOf(picture.picture()), plainDevicePixels(d, count)),
                          0u);
                break;
            }
            case Step::append:
                liste.anfuegen(kWalk[static_cast<std::size_t>(step.n)]);
                d.records.push_back(kWalk[static_cast<std::size_t>(step.n)]);
                break;
            case Step::undo: {
                tbefehl taken;
                liste.entnehmen(taken);
                d.records.pop_back();
                picture.recordsChangedFrom(d.records.size());
                break;
            }
            case Step::replaceNewest: {
                tbefehl taken;
                liste.entnehmen(taken);
                d.records.pop_back();
                liste.anfuegen(kWalk[static_cast<std::size_t>(step.n)]);
                d.records.push_back(kWalk[static_cast<std::size_t>(step.n)]);
                picture.recordsChangedFrom(d.records.size() - 1);
                break;
            }
            case Step::turn:
                view.yrotieren(step.n);
                d.turnsY.push_back(step.n);
                break;
            case Step::glyph:
                liste.sichtbar = step.n == 1;
                d.glyph = step.n == 1;
                break;
            case Step::zoom:
                liste.zoom.scale *= step.n / 2.0;
                liste.zoom.shiftX += step.n;
                liste.zoom.shiftY -= step.n;
                d.zoom = liste.zoom;
                break;
            case Step::background:
                setColours(liste, liste.vg, clYellow);
                d.hg = clYellow;
                break;
            case Step::ratio:
                d.ratio = step.n / 4.0;
                break;
            case Step::widen:
                d.width += step.n;
                liste.SetSize(d.width, d.height);
                break;
            case Step::heighten:
                d.height += step.n;
                liste.SetSize(d.width, d.height);
                break;
            }
        }
    }
}

// Far from the origin the rounding of the turtle's position scatters the glyph's corners by
// more than its size: what it covered must still come back before the next record is drawn.
// The walk goes out about 1e17 units along the two axes whose projections cancel on the
// picture, so that the turtle shows near the middle while every coordinate is rounded to 16.
TEST(DevicePicture, AGlyphFarFromTheOriginIsTakenAwayWholly)
{
    const double out = 1e17;
    const std::vector<tbefehl> records = {
        record(1, out), record(6, 90),  record(1, out * std::sqrt(8.0)),
        record(4, 90),  record(1, out), record(6, 90),
        record(1, 3),   record(4, 7),   record(1, 5),
        record(5, 33),  record(1, 11),  record(8, 21),
        record(1, 2),
    };
    Drawing d;
    tpumoliste liste;
    setUpPicture(liste, kWidth, kHeight, clBlack, clWhite);
    for (const tbefehl& b : records) {
        liste.anfuegen(b);
        d.records.push_back(b);
    }
    tpumo view;
    DevicePicture picture;
    for (std::size_t count = 0; count <= records.size(); ++count) {
        SCOPED_TRACE(count);
        const std::vector<std::uint32_t> before = pixelsOf(picture.picture());
        picture.draw(view, liste, d.ratio, count);
        EXPECT_EQ(picture.wentOn(), count > 0);
        EXPECT_EQ(changedOutside(before, picture.picture(), picture.changed()), 0u);
        EXPECT_EQ(differingPixels(pixelsOf(picture.picture()), plainDevicePixels(d, count)), 0u);
    }
}

TEST(DevicePicture, ReleasedItHoldsNothingAndDrawsAnew)
{
    tpumoliste liste;
    setUpPicture(liste, kWidth, kHeight, clBlack, clWhite);
    Drawing d;
    for (const tbefehl& b : kWalk) {
        liste.anfuegen(b);
        d.records.push_back(b);
    }
    tpumo view;
    DevicePicture picture;
    picture.draw(view, liste, d.ratio, 4);
    picture.release();
    EXPECT_EQ(picture.picture().Width(), 0);
    EXPECT_EQ(picture.picture().Height(), 0);
    picture.draw(view, liste, d.ratio, 6);
    EXPECT_FALSE(picture.wentOn());
    EXPECT_EQ(differingPixels(pixelsOf(picture.picture()), plainDevicePixels(d, 6)), 0u);
}

} // namespace
