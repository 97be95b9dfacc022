#pragma once

#include "commands/Pumoliste_U.h"
#include "engine/ReplayEngine.h"
#include "engine/ReplayState.h"
#include "turtle/Pumo_U.h"
#include "turtle/View.h"

#include <QImage>

#include <cstddef>
#include <cstdint>
#include <vector>

// The picture as the screen shows it when it is not the list's own picture: the first `count`
// commands of the list (playback), at the screen's device pixel ratio (a sharp picture on a
// high-density screen), through the same view, zoom and colours as the list's picture. At ratio
// 1 and all commands it is the list's picture, pixel for pixel.
//
// Commands are drawn onto a kept picture as far as it reaches; asking for fewer commands than it
// shows, or for other settings, starts it over. Whoever shortens the list must call restart().
class ScreenPicture
{
public:
    // The next picture starts from the first command.
    void restart() { valid_ = false; }

    // The picture of the list's first `count` commands with the glyph, of (width x height) *
    // ratio pixels and that device pixel ratio. Valid until the next call.
    const QImage& picture(const tpumo& view, const tpumoliste& liste, std::size_t count,
                          double ratio);

    // Commands drawn so far onto the kept picture.
    std::size_t drawn() const { return drawn_; }

private:
    // Everything besides the commands that the picture depends on.
    struct Settings
    {
        View view;
        int width, height;
        TColor vg, hg;
        double groesse;
        bool sichtbar;
        double ratio;
    };
    // Bits, not values: a view with a NaN in it is the same view again.
    static bool sameBits(const Settings& a, const Settings& b);
    static Settings settingsOf(const tpumo& view, const tpumoliste& liste, double ratio);

    void start(const Settings& s);
    void drawUpTo(const tpumoliste& liste, std::size_t count);
    // The glyph goes onto the kept picture itself; what it covers, and the turtle it moves, are
    // saved first and put back before the next commands are drawn.
    void drawGlyph();
    void takeGlyphAway();

    bool valid_ = false;
    Settings settings_ {};
    std::size_t drawn_ = 0;
    // Draws the commands; never holds any of its own.
    tpumoliste canvas_;
    // Replays them. Nothing is kept (the picture here is kept by this class), but the turns of a
    // picture drawn from the first command are taped: a turned view draws every command again,
    // and a drawing whose angles never repeat would compute each turn anew every time.
    ReplayEngine engine_ { [] {
        ReplayEngine::Settings settings = ReplayEngine::Settings::drawnOnce();
        settings.tapeTurns = true;
        return settings;
    }() };
    struct UnderGlyph
    {
        bool saved = false;
        int left = 0, top = 0, width = 0, height = 0;
        std::vector<std::uint32_t> pixels;
        ReplayState state {};
    };
    UnderGlyph underGlyph_;
    QImage image_;
};
