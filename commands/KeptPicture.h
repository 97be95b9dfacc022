#pragma once

#include "platform/Canvas.h"
#include "platform/Colors.h"
#include "platform/HugePageAllocator.h"
#include "turtle/Vektor.h"
#include "turtle/ViewZoom.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class tpumo;
class tpumoliste;

// The list's picture without the glyph and the turtle after its last command, kept so that a
// redraw after appending draws just the new commands, and one after undo replays from the
// nearest kept checkpoint instead of the first command. The result is always the picture and
// turtle of a full redraw; a change of view, size, colours or glyph starts over from the first
// command.
class KeptPicture
{
public:
    static constexpr std::size_t kFirstSpacing = 4096;
    static constexpr std::size_t kMostCheckpoints = 16;

    // Checkpoints every `firstSpacing` commands (a power of two); when more than
    // `mostCheckpoints` would be kept the spacing doubles, so undo replays at most about
    // count / mostCheckpoints commands.
    explicit KeptPicture(std::size_t firstSpacing = kFirstSpacing,
                         std::size_t mostCheckpoints = kMostCheckpoints);

    // What redraw(view, liste, 0, 0, 0) does, by the shortest way.
    void redraw(tpumo& view, tpumoliste& liste);
    // The list lost records: of those the picture shows, only the first n are still there.
    void listShortenedTo(std::size_t n);

private:
    using Pixels = std::vector<std::uint32_t, HugePageAllocator<std::uint32_t>>;

    struct TurtleState
    {
        tvektor richtung, links, oben, pos;
        TPoint penPos;
        TColor pen;
        bool stift;
        std::size_t turnTape;
    };
    struct Checkpoint
    {
        std::size_t index = 0; // commands replayed
        TurtleState turtle {};
        Pixels pixels;
    };
    // Everything besides the commands that the picture depends on, as raw bits.
    struct Settings
    {
        tvektor richtung, links, oben, pos;
        int width, height;
        ViewZoom zoom;
        TColor vg, hg;
        double groesse;
        bool sichtbar;
    };

    static Settings settingsOf(const tpumo& view, const tpumoliste& liste);
    static bool sameBits(const Settings& a, const Settings& b);
    static TurtleState stateOf(const tpumoliste& liste);
    static void restore(tpumoliste& liste, const Checkpoint& from);

    // The kept state to start from, or nullptr for the cleared picture.
    const Checkpoint* startingPoint(const Settings& now) const;
    void replayFrom(tpumoliste& liste, std::size_t first, std::size_t turnTape);
    void addCheckpoint(const tpumoliste& liste, std::size_t index);
    void dropCheckpointsAfter(std::size_t index);
    static void keep(Checkpoint& target, const tpumoliste& liste, std::size_t index);

    std::size_t firstSpacing_;
    std::size_t spacing_;
    std::size_t mostCheckpoints_;
    bool valid_ = false;
    Settings settings_ {};
    std::size_t unchanged_ = 0;
    Checkpoint latest_;
    std::vector<Checkpoint> checkpoints_; // oldest first, each at a multiple of spacing_
    std::vector<Pixels> spare_; // picture buffers to reuse, so no new memory is touched
};
