/*
 * Redraws a command list by starting from the longest kept state that still fits and replaying the
 * commands after it. redraw takes the settings, asks startingPoint for a kept state, restores it
 * or clears the canvas, and then replayFrom runs the rest in stretches, leaving checkpoints on the
 * way. unchanged_ ties redraws together: listShortenedTo lowers it between them, and it has to be
 * told of a shortening before the next redraw, or commands no longer in the list count as drawn.
 */
#include "commands/KeptPicture.h"

#include "commands/Pumoliste_U.h"

#include <algorithm>
#include <cstring>
#include <utility>

KeptPicture::KeptPicture(std::size_t firstSpacing, std::size_t mostCheckpoints)
    : firstSpacing_(firstSpacing)
    , spacing_(firstSpacing)
    , mostCheckpoints_(mostCheckpoints)
{
}

KeptPicture::Settings KeptPicture::settingsOf(const tpumo& view, const tpumoliste& liste)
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
    return s;
}

bool KeptPicture::sameBits(const Settings& a, const Settings& b)
{
    // Bits, not values: a view with a NaN in it is the same view again.
    const auto same
        = [](const tvektor& u, const tvektor& v) { return std::memcmp(&u, &v, sizeof u) == 0; };
    return same(a.richtung, b.richtung) && same(a.links, b.links) && same(a.oben, b.oben)
        && same(a.pos, b.pos) && a.width == b.width && a.height == b.height
        && std::memcmp(&a.zoom, &b.zoom, sizeof a.zoom) == 0 && a.vg == b.vg && a.hg == b.hg
        && std::memcmp(&a.groesse, &b.groesse, sizeof a.groesse) == 0 && a.sichtbar == b.sichtbar;
}

KeptPicture::TurtleState KeptPicture::stateOf(const tpumoliste& liste)
{
    TurtleState t {};
    t.richtung = liste.richtung;
    t.links = liste.links;
    t.oben = liste.oben;
    t.pos = liste.pos;
    t.penPos = liste.Canvas().PenPos();
    t.pen = liste.Canvas().Pen.Color;
    t.stift = liste.stift_ab;
    t.turnTape = liste.turnTapePosition();
    return t;
}

void KeptPicture::restore(tpumoliste& liste, const Checkpoint& from)
{
    // The pixel count fits the canvas because startingPoint offers a state only when width and
    // height equal those it was kept under.
    std::copy(from.pixels.begin(), from.pixels.end(), liste.Canvas().Bits());
    const TurtleState& t = from.turtle;
    liste.richtung = t.richtung;
    liste.links = t.links;
    liste.oben = t.oben;
    liste.pos = t.pos;
    liste.Canvas().MoveTo(t.penPos.x, t.penPos.y);
    // An empty replay leaves pen colour and pen state as they were; every command sets them.
    if (from.index > 0) {
        liste.Canvas().Pen.Color = t.pen;
        liste.stift_ab = t.stift;
    }
}

void KeptPicture::listShortenedTo(std::size_t n)
{
    // Appending later must not raise this again: drawn to 10000, cut to 9000 and grown to 9500,
    // only the first 9000 are still the drawn ones, so the replay starts at 8192 with a spacing of
    // 4096.
    unchanged_ = std::min(unchanged_, n);
}

const KeptPicture::Checkpoint* KeptPicture::startingPoint(const Settings& now) const
{
    if (!valid_ || !sameBits(now, settings_))
        return nullptr;
    if (unchanged_ >= latest_.index)
        return &latest_;
    const Checkpoint* best = nullptr;
    // Indexes ascend, so the last match is the furthest usable checkpoint.
    for (const Checkpoint& c : checkpoints_) {
        if (c.index <= unchanged_)
            best = &c;
    }
    return best;
}

void KeptPicture::keep(Checkpoint& target, const tpumoliste& liste, std::size_t index)
{
    const std::uint32_t* pixels = liste.Canvas().Bits();
    const std::size_t size = static_cast<std::size_t>(liste.Width()) * liste.Height();
    target.pixels.assign(pixels, pixels + size);
    target.turtle = stateOf(liste);
    target.index = index;
}

void KeptPicture::dropCheckpointsAfter(std::size_t index)
{
    while (!checkpoints_.empty() && checkpoints_.back().index > index) {
        spare_.push_back(std::move(checkpoints_.back().pixels));
        checkpoints_.pop_back();
    }
}

void KeptPicture::addCheckpoint(const tpumoliste& liste, std::size_t index)
{
    // With 16 kept at 4096 to 65536, reaching 69632 doubles the spacing to 8192: the 8 even
    // multiples stay, and 69632 itself is no multiple and is not kept.
    if (checkpoints_.size() >= mostCheckpoints_) {
        spacing_ *= 2;
        std::vector<Checkpoint> thinned;
        for (Checkpoint& c : checkpoints_) {
            if (c.index % spacing_ == 0)
                thinned.push_back(std::move(c));
            else
                spare_.push_back(std::move(c.pixels));
        }
        checkpoints_ = std::move(thinned);
    }
    if (index % spacing_ != 0)
        return;
    Checkpoint c;
    if (!spare_.empty()) {
        c.pixels = std::move(spare_.back());
        spare_.pop_back();
    }
    keep(c, liste, index);
    checkpoints_.push_back(std::move(c));
}

void KeptPicture::replayFrom(tpumoliste& liste, std::size_t first, std::size_t turnTape)
{
    const std::size_t last = liste.count();
    liste.startTurnTape(turnTape);
    for (std::size_t at = first; at < last;) {
        // Stops at the next multiple of the spacing or the list's end: from 5000 to 9000 it runs
        // to 8192, then 9000. spacing_ is read afresh each round because addCheckpoint may double
        // it.
        const std::size_t next = std::min(last, (at / spacing_ + 1) * spacing_);
        liste.replayRange(at, next);
        at = next;
        if (at % spacing_ == 0)
            addCheckpoint(liste, at);
    }
    liste.stopTurnTape();
}

void KeptPicture::redraw(tpumo& view, tpumoliste& liste)
{
    // As the full redraw, which turns the view by nothing first.
    view.xrotieren(0);
    view.yrotieren(0);
    view.zrotieren(0);
    const Settings now = settingsOf(view, liste);
    const Checkpoint* from = startingPoint(now);
    std::size_t first = 0;
    std::size_t turnTape = 0;
    if (from == nullptr) {
        // Checkpoints are made only after at least one command, so 0 drops them all.
        dropCheckpointsAfter(0);
        spacing_ = firstSpacing_;
        liste.clearscreen();
        liste.aufkurs(view);
    } else {
        // Copied out because the replay can move or thin checkpoints_, after which from may
        // dangle.
        first = from->index;
        turnTape = from->turtle.turnTape;
        // Removes only later entries, so from stays valid for restore and the replay appends in
        // ascending order without duplicates.
        dropCheckpointsAfter(first);
        restore(liste, *from);
    }
    const bool unchanged = from == &latest_ && first == liste.count();
    replayFrom(liste, first, turnTape);
    if (!unchanged)
        keep(latest_, liste, liste.count());
    settings_ = now;
    valid_ = true;
    unchanged_ = liste.count();
    // Comes after keep, so nothing this puts on the canvas gets into latest_.
    liste.darstellen();
}
