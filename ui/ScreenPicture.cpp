#include "ui/ScreenPicture.h"

#include "commands/Redraw.h"
#include "qtpicture/PictureImage.h"

#include <algorithm>
#include <cmath>
#include <cstring>

ScreenPicture::Settings ScreenPicture::settingsOf(const tpumo& view, const tpumoliste& liste,
                                                  double ratio)
{
    Settings s {};
    s.richtung = view.richtung;
    s.links = view.links;
    s.oben = view.oben;
    s.pos = view.pos;
    s.width = liste.Width();
    s.height = liste.Height();
    s.zoom = liste.zoom;
    s.vg = liste.vg;
    s.hg = liste.hg;
    s.groesse = liste.groesse;
    s.sichtbar = liste.sichtbar;
    s.ratio = ratio;
    return s;
}

bool ScreenPicture::sameBits(const Settings& a, const Settings& b)
{
    const auto same
        = [](const auto& u, const auto& v) { return std::memcmp(&u, &v, sizeof u) == 0; };
    return same(a.richtung, b.richtung) && same(a.links, b.links) && same(a.oben, b.oben)
        && same(a.pos, b.pos) && a.width == b.width && a.height == b.height && same(a.zoom, b.zoom)
        && a.vg == b.vg && a.hg == b.hg && same(a.groesse, b.groesse) && a.sichtbar == b.sichtbar
        && same(a.ratio, b.ratio);
}

void ScreenPicture::start(const Settings& s)
{
    const int width = static_cast<int>(std::lround(s.width * s.ratio));
    const int height = static_cast<int>(std::lround(s.height * s.ratio));
    setUpPicture(canvas_, width, height, s.vg, s.hg);
    // The origin shows where it shows on the logical picture, the ratio's pixels per unit.
    canvas_.zoom.scale = s.zoom.scale * s.ratio;
    canvas_.zoom.shiftX = (s.width / 2 + s.zoom.shiftX) * s.ratio - width / 2;
    canvas_.zoom.shiftY = (s.height / 2 + s.zoom.shiftY) * s.ratio - height / 2;
    canvas_.clearscreen();
    tpumo view;
    view.richtung = s.richtung;
    view.links = s.links;
    view.oben = s.oben;
    view.pos = s.pos;
    canvas_.aufkurs(view);
    drawn_ = 0;
    settings_ = s;
    valid_ = true;
}

void ScreenPicture::drawUpTo(const tpumoliste& liste, std::size_t count)
{
    liste.records().forEachBlockIn(drawn_, count, [this](const tbefehl* records, std::size_t n) {
        engine_.replay(canvas_, canvas_.replayColours(), records, n);
    });
    drawn_ = count;
}

void ScreenPicture::drawGlyph(const Settings& s)
{
    withGlyph_.SetSize(canvas_.Width(), canvas_.Height());
    std::copy(canvas_.Bits(),
              canvas_.Bits()
                  + static_cast<std::size_t>(canvas_.Width())
                      * static_cast<std::size_t>(canvas_.Height()),
              withGlyph_.Canvas().Bits());
    withGlyph_.farben(canvas_.Canvas().Pen.Color, s.hg, canvas_.glyphColour());
    withGlyph_.zoom = canvas_.zoom;
    withGlyph_.groesse = s.groesse * s.ratio;
    withGlyph_.sichtbar = s.sichtbar;
    withGlyph_.stift_ab = canvas_.stift_ab;
    withGlyph_.aufkurs(canvas_);
    // The glyph starts where the last move ended, as after a full redraw.
    withGlyph_.Canvas().MoveTo(canvas_.Canvas().PenPos().x, canvas_.Canvas().PenPos().y);
    withGlyph_.darstellen();
}

const QImage& ScreenPicture::picture(const tpumo& view, const tpumoliste& liste, std::size_t count,
                                     double ratio)
{
    count = std::min(count, liste.count());
    const Settings now = settingsOf(view, liste, ratio);
    if (!valid_ || !sameBits(now, settings_) || count < drawn_)
        start(now);
    drawUpTo(liste, count);
    drawGlyph(now);
    image_ = pictureImage(withGlyph_);
    image_.setDevicePixelRatio(ratio);
    return image_;
}
