#pragma once

#include "commands/Pumoliste_U.h"
#include "document/PictureChange.h"
#include "engine/ReplayEngine.h"
#include "engine/ReplayState.h"
#include "turtle/Pumo_U.h"
#include "turtle/View.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// The list's picture at a screen's device pixel ratio (a high-density screen): the same view,
// colours and commands as the list's picture, the zoom's scale and the glyph times the ratio,
// the origin where it shows on the list's picture.
//
// A picture of more commands than the last one, with nothing else changed, is the last one with
// the new commands drawn on, so a playback step or "Ausführen" costs its own commands only.
// Invariants: while the picture is kept, it shows the first drawn() records of the list under
// the settings it was drawn for, and its turtle stands where a plain replay of them leaves it,
// but for the glyph on top. Every pixel the glyph set lies in the saved rectangle, which holds
// what the glyph covered, and the turtle from before the glyph is saved beside it. The kept
// picture is drawn on only under bit for bit the same settings, for at least as many records,
// and only while every change of the records before drawn() has been told
// (recordsChangedFrom); anything else draws the picture anew through the engine, which starts
// from a kept checkpoint of its own where it can.
class DevicePicture
{
public:
    // The picture of liste's first count records (all, if it has fewer) under the view turtle's
    // axes and liste's zoom, at ratio (finite, above 0) times the size. What drawing throws (no
    // memory) leaves the picture empty and nothing kept.
    void draw(const tpumo& view, const tpumoliste& liste, double ratio, std::size_t count);
    // The list's records from n on are not those of the last picture any more.
    void recordsChangedFrom(std::size_t n);
    // Frees the picture and everything kept for it.
    void release();

    const tpumoliste& picture() const { return picture_; }
    // Records the picture shows.
    std::size_t drawn() const { return drawn_; }
    // Whether the last draw only drew new records onto the picture before it.
    bool wentOn() const { return wentOn_; }
    // The part of the picture the last draw changed: after drawing on, the glyph where it stood
    // and where it stands and the new records' lines; all of it after drawing anew.
    const PictureChange& changed() const { return changed_; }

private:
    // Everything besides the records that the picture depends on.
    struct Settings
    {
        View view;
        int width, height;
        TColor vg, hg;
        double groesse;
        bool sichtbar;
        double ratio;
    };
    static Settings settingsOf(const tpumo& view, const tpumoliste& liste, double ratio);
    static bool sameBits(const Settings& a, const Settings& b);

    void drawAnew(const tpumo& view, const tpumoliste& liste, const Settings& settings,
                  std::size_t count);
    // Saves what the glyph will cover and the turtle, then draws the glyph.
    void putGlyph();
    // Puts back what the glyph covered, and the turtle as it stood before it.
    void takeGlyphAway();

    tpumoliste picture_;
    // Draws the picture anew, keeping checkpoints for shorter pictures as the list's drawing
    // does; it does not see what is drawn onto the kept picture, which leaves its checkpoints
    // valid, only older.
    ReplayEngine engine_;
    bool kept_ = false;
    Settings settings_ {};
    std::size_t drawn_ = 0;
    bool wentOn_ = false;
    PictureChange changed_;

    struct UnderGlyph
    {
        int left = 0, top = 0, width = 0, height = 0;
        std::vector<std::uint32_t> pixels;
        ReplayState turtle {};
    };
    UnderGlyph underGlyph_;
};
