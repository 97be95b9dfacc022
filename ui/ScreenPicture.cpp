/*
 * Draws the first commands of a list, with the glyph on top, onto a kept canvas and hands the
 * result out as an image. Each request lifts the last glyph off, starts the canvas over if the
 * settings changed or fewer commands are wanted, replays just the commands still lacking, and puts
 * the glyph back on. Commands must not be replayed while the glyph is on, since drawing it covers
 * pixels and moves the turtle they continue from.
 */
#include "ui/ScreenPicture.h"

#include "engine/Redraw.h"
#include "qtpicture/PictureImage.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// The count of commands is not part of the settings, so a growing count continues the kept
// picture.
ScreenPicture::Settings ScreenPicture::settingsOf(const tpumo& view, const tpumoliste& liste,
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

bool ScreenPicture::sameBits(const Settings& a, const Settings& b)
{
    // Compared field by field, as padding bytes in Settings could differ between equal settings.
    // 0.0 and -0.0 count as different, which costs just a fresh start.
    const auto same
        = [](const auto& u, const auto& v) { return std::memcmp(&u, &v, sizeof u) == 0; };
    return ::sameBits(a.view, b.view) && a.width == b.width && a.height == b.height && a.vg == b.vg
        && a.hg == b.hg && same(a.groesse, b.groesse) && a.sichtbar == b.sichtbar
        && same(a.ratio, b.ratio);
}

void ScreenPicture::start(const Settings& s)
{
    const int width = static_cast<int>(std::lround(s.width * s.ratio));
    const int height = static_cast<int>(std::lround(s.height * s.ratio));
    setUpPicture(canvas_, width, height, s.vg, s.hg);
    // The origin shows where it shows on the logical picture, the ratio's pixels per unit.
    canvas_.zoom.scale = s.view.zoom.scale * s.ratio;
    // The halves are whole numbers, as the centre is. Width 801 at ratio 1.5 gives 1202 pixels;
    // with shift 0 this is 400 * 1.5 - 601 = -1, so the origin lies at pixel 600, which is 400 *
    // 1.5.
    canvas_.zoom.shiftX = (s.width / 2 + s.view.zoom.shiftX) * s.ratio - width / 2;
    canvas_.zoom.shiftY = (s.height / 2 + s.view.zoom.shiftY) * s.ratio - height / 2;
    canvas_.groesse = s.groesse * s.ratio;
    canvas_.sichtbar = s.sichtbar;
    canvas_.clearscreen();
    tpumo view;
    s.view.aim(view);
    canvas_.aufkurs(view);
    drawn_ = 0;
    settings_ = s;
    valid_ = true;
}

void ScreenPicture::drawUpTo(const tpumoliste& liste, std::size_t count)
{
    // From the first command the turns are taped, from elsewhere they are not (see ReplayEngine).
    engine_.replay(canvas_, canvas_.replayColours(), liste.records(), drawn_, count);
    drawn_ = count;
}

void ScreenPicture::drawGlyph()
{
    UnderGlyph& u = underGlyph_;
    u.state = replayStateOf(canvas_);
    const TPoint penPos = u.state.penPos;
    // Every corner of the glyph lies within its size (times the projection's largest stretch,
    // below 1.12) of where the last move ended; a corner beyond the picture's reach lies so far
    // out that none of its lines crosses the picture.
    const int reach = static_cast<int>(std::ceil(1.25 * canvas_.groesse)) + 3;
    const int left = std::clamp(penPos.x - reach, 0, canvas_.Width());
    const int top = std::clamp(penPos.y - reach, 0, canvas_.Height());
    u.left = left;
    u.top = top;
    // Both edges are clamped, so a pen far outside gives width 0 and no pixels are saved.
    u.width = std::clamp(penPos.x + reach + 1, 0, canvas_.Width()) - left;
    u.height = std::clamp(penPos.y + reach + 1, 0, canvas_.Height()) - top;
    u.pixels.clear();
    const std::uint32_t* bits = canvas_.Bits();
    for (int y = top; y < top + u.height; ++y) {
        const std::uint32_t* row = bits + static_cast<std::size_t>(y) * canvas_.Width() + left;
        u.pixels.insert(u.pixels.end(), row, row + u.width);
    }
    u.saved = true;
    canvas_.darstellen();
}

void ScreenPicture::takeGlyphAway()
{
    UnderGlyph& u = underGlyph_;
    if (!u.saved)
        return;
    std::uint32_t* bits = canvas_.Canvas().Bits();
    for (int y = 0; y < u.height; ++y)
        std::copy_n(u.pixels.data() + static_cast<std::size_t>(y) * u.width, u.width,
                    bits + static_cast<std::size_t>(u.top + y) * canvas_.Width() + u.left);
    restoreReplayState(canvas_, u.state);
    u.saved = false;
}

const QImage& ScreenPicture::picture(const tpumo& view, const tpumoliste& liste, std::size_t count,
                                     double ratio)
{
    count = std::min(count, liste.count());
    const Settings now = settingsOf(view, liste, ratio);
    // Comes before start(), which may resize the canvas: the saved pixels go back by the width
    // they were taken with.
    takeGlyphAway();
    // An equal count keeps the picture, and the replay range is then empty.
    if (!valid_ || !sameBits(now, settings_) || count < drawn_)
        start(now);
    drawUpTo(liste, count);
    drawGlyph();
    image_ = pictureImage(canvas_);
    image_.setDevicePixelRatio(ratio);
    return image_;
}
