#include "document/DevicePicture.h"

#include "engine/Redraw.h"
#include "platform/LineObserver.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The box of the pixels that lines touching the picture can set: each sets pixels only within
// its end points' box.
class LineBox final : public LineObserver
{
public:
    LineBox()
        : LineObserver(Reach::linesTouchingThePicture)
    {
    }

    void lineDrawn(TPoint from, TPoint to, TColor) override
    {
        left = std::min({ left, from.x, to.x });
        top = std::min({ top, from.y, to.y });
        right = std::max({ right, from.x, to.x });
        bottom = std::max({ bottom, from.y, to.y });
    }
    // The pixels [x, x + width) x [y, y + height) as well.
    void add(int x, int y, int width, int height)
    {
        if (width <= 0 || height <= 0)
            return;
        left = std::min(left, x);
        top = std::min(top, y);
        right = std::max(right, x + width - 1);
        bottom = std::max(bottom, y + height - 1);
    }

    // Inclusive; empty while right < left.
    int left = 0x7fffffff, top = 0x7fffffff, right = -0x7fffffff, bottom = -0x7fffffff;
};

// Tells box of the lines a canvas draws for as long as it lives.
class ObservedLines
{
public:
    ObservedLines(TCanvas& canvas, LineBox& box)
        : canvas_(canvas)
    {
        canvas_.SetLineObserver(&box);
    }
    ~ObservedLines() { canvas_.SetLineObserver(nullptr); }
    ObservedLines(const ObservedLines&) = delete;
    ObservedLines& operator=(const ObservedLines&) = delete;

private:
    TCanvas& canvas_;
};

// The box's pixels within a picture of width x height.
PictureChange changeWithin(const LineBox& box, int width, int height)
{
    PictureChange change { false, 0, 0, 0, 0 };
    if (box.right < box.left || box.bottom < box.top)
        return change;
    change.left = std::clamp(box.left, 0, width);
    change.top = std::clamp(box.top, 0, height);
    change.right = std::max(std::clamp(box.right, -1, width - 1) + 1, change.left);
    change.bottom = std::max(std::clamp(box.bottom, -1, height - 1) + 1, change.top);
    return change;
}

// Where the glyph sets pixels: it is drawn once more on a turtle without pixels that stands as
// the picture's does. Measured rather than estimated from the glyph's size, since far from the
// origin the rounding of the turtle's position can put its corners further apart.
LineBox glyphBox(const tpumo& picture)
{
    tpumo measure;
    measure.Canvas().DropPixels();
    measure.SetSize(picture.Width(), picture.Height());
    measure.zoom = picture.zoom;
    measure.groesse = picture.groesse;
    measure.sichtbar = picture.sichtbar;
    measure.symbolfarbe = picture.symbolfarbe;
    restoreReplayState(measure, replayStateOf(picture));
    LineBox box;
    measure.Canvas().SetLineObserver(&box);
    measure.darstellen();
    measure.Canvas().SetLineObserver(nullptr);
    return box;
}

} // namespace

DevicePicture::Settings DevicePicture::settingsOf(const tpumo& view, const tpumoliste& liste,
                                                  double ratio)
{
    Settings s {};
    s.view = View::of(view, liste.zoom);
    s.width = liste.Width();
    s.height = liste.Height();
    s.vg = liste.vg;
    s.hg = liste.hg;
    s.groesse = liste.groesse;
    s.sichtbar = liste.sichtbar;
    s.ratio = ratio;
    return s;
}

bool DevicePicture::sameBits(const Settings& a, const Settings& b)
{
    // Bits, not values: a view or a size with a NaN in it is the same again.
    const auto same
        = [](const auto& u, const auto& v) { return std::memcmp(&u, &v, sizeof u) == 0; };
    return ::sameBits(a.view, b.view) && a.width == b.width && a.height == b.height && a.vg == b.vg
        && a.hg == b.hg && same(a.groesse, b.groesse) && a.sichtbar == b.sichtbar
        && same(a.ratio, b.ratio);
}

void DevicePicture::draw(const tpumo& view, const tpumoliste& liste, double ratio,
                         std::size_t count)
{
    count = std::min(count, liste.count());
    const Settings now = settingsOf(view, liste, ratio);
    try {
        if (kept_ && count >= drawn_ && sameBits(now, settings_)) {
            wentOn_ = true;
            changed_ = PictureChange { false, 0, 0, 0, 0 };
            if (count == drawn_)
                return;
            kept_ = false;
            // What changes: the glyph where it stood, the new lines, the glyph where it stands.
            LineBox box;
            const UnderGlyph& u = underGlyph_;
            box.add(u.left, u.top, u.width, u.height);
            takeGlyphAway();
            {
                const ObservedLines observed(picture_.Canvas(), box);
                engine_.replay(picture_, picture_.replayColours(), liste.records(), drawn_, count);
            }
            drawn_ = count;
            putGlyph();
            box.add(u.left, u.top, u.width, u.height);
            changed_ = changeWithin(box, picture_.Width(), picture_.Height());
            kept_ = true;
            return;
        }
        changed_ = PictureChange {};
        wentOn_ = false;
        kept_ = false;
        drawAnew(view, liste, now, count);
        kept_ = true;
    } catch (...) {
        release();
        throw;
    }
}

void DevicePicture::drawAnew(const tpumo& view, const tpumoliste& liste, const Settings& s,
                             std::size_t count)
{
    const int width = static_cast<int>(std::lround(s.width * s.ratio));
    const int height = static_cast<int>(std::lround(s.height * s.ratio));
    setUpPicture(picture_, width, height, s.vg, s.hg);
    // The origin shows where it shows on the list's picture, the ratio's pixels per unit.
    picture_.zoom.scale = s.view.zoom.scale * s.ratio;
    picture_.zoom.shiftX = (s.width / 2 + s.view.zoom.shiftX) * s.ratio - width / 2;
    picture_.zoom.shiftY = (s.height / 2 + s.view.zoom.shiftY) * s.ratio - height / 2;
    picture_.groesse = s.groesse * s.ratio;
    picture_.sichtbar = s.sichtbar;
    engine_.replayKept(picture_, view, picture_.replayColours(), liste.records(), count);
    settings_ = s;
    drawn_ = count;
    putGlyph();
}

void DevicePicture::recordsChangedFrom(std::size_t n)
{
    if (n < drawn_)
        kept_ = false;
    engine_.recordsChangedFrom(n);
}

void DevicePicture::release()
{
    kept_ = false;
    wentOn_ = false;
    changed_ = PictureChange {};
    drawn_ = 0;
    engine_.recordsChangedFrom(0);
    picture_.SetWidth(0);
    picture_.SetHeight(0);
    underGlyph_ = UnderGlyph {};
}

void DevicePicture::putGlyph()
{
    UnderGlyph& u = underGlyph_;
    u.turtle = replayStateOf(picture_);
    const PictureChange glyph
        = changeWithin(glyphBox(picture_), picture_.Width(), picture_.Height());
    u.left = glyph.left;
    u.top = glyph.top;
    u.width = glyph.right - glyph.left;
    u.height = glyph.bottom - glyph.top;
    u.pixels.resize(static_cast<std::size_t>(u.width) * static_cast<std::size_t>(u.height));
    const std::uint32_t* bits = picture_.Bits();
    const auto stride = static_cast<std::size_t>(picture_.Width());
    for (int y = 0; y < u.height; ++y)
        std::copy_n(bits + static_cast<std::size_t>(u.top + y) * stride + u.left, u.width,
                    u.pixels.data() + static_cast<std::size_t>(y) * u.width);
    picture_.darstellen();
}

void DevicePicture::takeGlyphAway()
{
    const UnderGlyph& u = underGlyph_;
    std::uint32_t* bits = picture_.Canvas().Bits();
    const auto stride = static_cast<std::size_t>(picture_.Width());
    for (int y = 0; y < u.height; ++y)
        std::copy_n(u.pixels.data() + static_cast<std::size_t>(y) * u.width, u.width,
                    bits + static_cast<std::size_t>(u.top + y) * stride + u.left);
    restoreReplayState(picture_, u.turtle);
}
