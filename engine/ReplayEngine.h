#pragma once

#include "commands/Befehl.h"
#include "commands/CommandStore.h"
#include "commands/MoveObserver.h"
#include "commands/ReplayColours.h"
#include "engine/KeptPicture.h"
#include "engine/LineBatch.h"
#include "engine/TurnCache.h"
#include "platform/Colors.h"
#include "turtle/Pumo_U.h"

#include <cstddef>

// Replays command records onto a turtle's picture, each as the turtle's own command would with
// the record's pen colour and pen state, as fast as this machine allows: the turns' cosines and
// sines come from a cache and a tape of earlier replays, and a redraw of a list that only grew or
// shrank since the last one starts from a kept picture (KeptPicture). Whatever way it takes, the
// picture and turtle are those of a plain replay from the first command, bit for bit.
class ReplayEngine
{
public:
    struct Settings
    {
        // Whether turns are taped for the next replay of the same records (see TurnCache).
        bool tapeTurns = true;
        // Whether pictures are kept at all, and within which limits.
        bool keepPictures = true;
        KeepLimits keeping {};

        // For a picture drawn once: nothing is kept for another replay.
        static Settings drawnOnce()
        {
            Settings settings;
            settings.tapeTurns = false;
            settings.keepPictures = false;
            return settings;
        }
    };

    ReplayEngine() = default;
    explicit ReplayEngine(const Settings& settings);

    // The records first <= i < last of `records` onto the turtle as it stands, telling observer
    // (if any) about every move. The turns are taped at the positions of a replay from record 0
    // when first is 0.
    void replay(tpumo& turtle, const ReplayColours& colours, const CommandStore& records,
                std::size_t first, std::size_t last, MoveObserver* observer = nullptr);
    // Records that no list keeps, onto the turtle as it stands; nothing is taped.
    void replay(tpumo& turtle, const ReplayColours& colours, const tbefehl* records, std::size_t n,
                MoveObserver* observer = nullptr);

    // What clearscreen, aufkurs(view) and replay(turtle, colours, records, 0, last) do, by the
    // shortest way the kept pictures offer.
    void replayKept(tpumo& turtle, const tpumo& view, const ReplayColours& colours,
                    const CommandStore& records, std::size_t last);
    // The records from n on are not those of the last replay any more.
    void recordsChangedFrom(std::size_t n) { kept_.forgetFrom(n); }
    bool keepsPictures() const { return settings_.keepPictures; }

    // Bytes held for kept pictures.
    std::size_t keptBytes() const { return kept_.bytes(); }

private:
    void startTape();
    void stopTape(std::size_t tape);
    template<class AfterMove>
    void replayRange(tpumo& turtle, const ReplayColours& colours, const CommandStore& records,
                     std::size_t first, std::size_t last, std::size_t& tape, AfterMove& afterMove);
    template<class AfterMove>
    void replayRecords(tpumo& turtle, const ReplayColours& colours, const tbefehl* records,
                       std::size_t n, std::size_t& tape, AfterMove& afterMove);

    // Where the moves of a replay go: the position is kept here while records run.
    struct MoveCursor
    {
        const TCanvas& canvas;
        LineBatch& lines;
        turtle_detail::Projection projection;
        tvektor at;
        TPoint pen;
    };

    Settings settings_ {};
    TurnCache turns_;
    LineBatch lines_;
    KeptPicture kept_ { settings_.keeping };
};
