#pragma once

#include "engine/ReplayState.h"
#include "platform/Canvas.h"
#include "platform/Colors.h"
#include "platform/HugePageAllocator.h"
#include "turtle/Pumo_U.h"
#include "turtle/View.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

struct KeepLimits
{
    std::size_t budgetBytes = std::size_t { 64 } << 20;
    // Checkpoints every firstSpacing commands (a power of two); when more than
    // mostCheckpoints would be kept the spacing doubles, so undo replays at most about
    // count / mostCheckpoints commands.
    std::size_t firstSpacing = 4096;
    std::size_t mostCheckpoints = 16;
    // A kept picture pays when the commands it saves replaying number at least its pixels /
    // pixelsPerCommand: replaying a command takes about as long as copying 16 pixels.
    std::size_t pixelsPerCommand = 16;
};

// Pictures and turtles kept from earlier replays of a list, so that a redraw after appending
// draws just the new commands, and one after undo replays from the nearest checkpoint instead of
// the first command. The latest replay's end is kept, and the one before it where that replay
// went on from it: undoing what was just appended finds its picture as it was. Everything is kept
// within a fixed memory budget, whatever the picture's size; where a picture cannot be kept within
// it, or copying it costs more than the replay it saves, nothing is kept.
class KeptPicture
{
public:
    // Everything besides the commands that the kept pictures depend on, as raw bits: the view
    // and the picture.
    struct Key
    {
        View view;
        int width, height;
        TColor fill; // the brush that clears the picture
        TColor background;
    };

    struct TurtleState
    {
        ReplayState motion;
        std::size_t turnTape;
    };
    struct Checkpoint
    {
        std::size_t index = 0; // commands replayed
        TurtleState turtle {};
        std::vector<std::uint32_t, HugePageAllocator<std::uint32_t>> pixels;
    };

    explicit KeptPicture(const KeepLimits& limits = KeepLimits());

    static Key keyOf(const tpumo& view, const tpumo& turtle, TColor background);
    bool hasKey(const Key& key) const;

    // Whether keeping pays for a drawing of `commands` commands on a picture of this size.
    bool pays(int width, int height, std::size_t commands) const;
    // The kept state to start a replay of the first `last` commands from, or nullptr for the
    // cleared picture: the latest, the one before it or a checkpoint, whichever lies nearest
    // at or before `last`, under the same key.
    const Checkpoint* startingPoint(const Key& key, std::size_t last) const;
    // Before a replay from the cleared picture under `key`: what was kept for another key or
    // size goes.
    void startOver(const Key& key);
    // Before a replay from `from`: the checkpoints after it will be laid again.
    void resumeFrom(const Checkpoint& from);
    // The list lost or changed its records from n on.
    void forgetFrom(std::size_t n);
    // Frees every kept picture.
    void release();

    std::size_t spacing() const { return spacing_; }
    // Called with the turtle after `index` commands, at every multiple of spacing().
    void passed(const tpumo& turtle, std::size_t index, std::size_t turnTape);
    // The turtle after the last command replayed; the latest before it stays as the previous
    // one when it lies before `index`. `drawn`, if known, holds every pixel the replay changed
    // since it resumed from a kept state; then only the pixels a kept buffer may lack are
    // copied.
    void keepLatest(const tpumo& turtle, std::size_t index, std::size_t turnTape,
                    const TRect* drawn = nullptr);

    static void restore(tpumo& turtle, const Checkpoint& from);

    // Bytes held for kept pictures, spare ones included.
    std::size_t bytes() const;

private:
    std::size_t picturesInBudget(int width, int height) const;
    std::size_t mostCheckpoints() const;
    void dropCheckpointsAfter(std::size_t index);
    static void keep(Checkpoint& target, const tpumo& turtle, std::size_t index,
                     std::size_t turnTape);
    // keep, copying only the pixels in `stale` (the rest of target's are the turtle's already).
    static void keepWithin(Checkpoint& target, const tpumo& turtle, std::size_t index,
                           std::size_t turnTape, const TRect& stale);

    KeepLimits limits_;
    std::size_t spacing_;
    bool hasKey_ = false;
    Key key_ {};
    bool hasLatest_ = false;
    Checkpoint latest_;
    bool hasPrevious_ = false;
    Checkpoint previous_;
    // Where the latest buffer's pixels may differ from the previous buffer's (whether or not
    // either is still valid); outside it they are the same. None when not known.
    std::optional<TRect> latestDiffers_;
    // Which of the two the replay since resumed from, if either.
    enum class Resumed { other, latest, previous };
    Resumed resumed_ = Resumed::other;
    std::vector<Checkpoint> checkpoints_; // oldest first, each at a multiple of spacing_
    // Picture buffers of the key's size to reuse, so no new memory is touched; they count in the
    // budget, with the checkpoints and the latest.
    std::vector<Checkpoint> spare_;
};
