#include "commands/Pumoliste_U.h"

#include "commands/CommandSet.h"
#include "platform/LayoutShift.h"

#include <array>
#include <bit>
#include <cstdint>

void tpumoliste::entnehmen(tbefehl& b)
{
    if (belegt()) {
        b = liste_.back();
        liste_.pop_back();
        kept_.listShortenedTo(liste_.size());
    }
    startsetzen();
}

void tpumoliste::ausgeben(tbefehl& b)
{
    if (!belegt())
        return;
    b = liste_[aktuell_];
    if (endpos())
        startsetzen();
    else
        ++aktuell_;
}

void tpumoliste::loeschen()
{
    liste_.clear();
    kept_.listShortenedTo(0);
    startsetzen();
}

TColor tpumoliste::inversfarbe(TColor c)
{
    // Plain complements of these two would be hardly distinguishable from the background.
    const TColor x = c ^ 0x00FFFFFFu;
    if (x == 0x7F7F7Fu)
        return 0x000000u;
    if (x == 0xFF7F7Fu)
        return 0xFF0000u;
    return x;
}

// afterMove(from, to, record) runs after each move; the plain replay passes one that does nothing,
// so both replays share this loop and the plain one pays nothing for the other.
template<class AfterMove> void tpumoliste::replay(AfterMove afterMove)
{
    if (!belegt())
        return;
    startsetzen();
    // The glyph colour depends on hg only, so it is the same for every record.
    const TColor symbol = glyphColour();
    if (keepTurns)
        startTurnTape(0);
    // One pass over the array hands out the records in the order ausgeben would, oldest first,
    // and leaves the cursor on the oldest record as the wrap-around of ausgeben does.
    liste_.forEachBlock([this, symbol, &afterMove](const tbefehl* records, std::size_t n) {
        replayRecords(records, n, symbol, afterMove);
    });
    if (keepTurns)
        stopTurnTape();
    startsetzen();
}

namespace {

// What a replay does with a record, for every value its code byte can hold, made from kCommands:
// one load of a record's step tells the loop all it needs, without a range check or a branch
// between the turns.
struct ReplayStep
{
    enum Kind : std::uint8_t { nothing, move, turn };
    Kind kind = nothing;
    // Flips the sign bit of wert for a negated command: -w exactly, NaN included.
    std::uint64_t signFlip = 0;
    tvektor tpumo::*turned = nullptr;
    tvektor tpumo::*towards = nullptr;
};

constexpr std::array<ReplayStep, 256> kReplaySteps = [] {
    std::array<ReplayStep, 256> steps {};
    for (const CommandInfo& command : kCommands) {
        ReplayStep& step = steps[command.code];
        step.kind = command.moves ? ReplayStep::move : ReplayStep::turn;
        step.signFlip = command.negated ? std::uint64_t { 1 } << 63 : 0;
        step.turned = command.turned;
        step.towards = command.towards;
    }
    return steps;
}();

} // namespace

// The position is kept in a local while the records run and written back at the end: nothing
// the loop calls reads it, so a move need not wait for the last one's store.
template<class AfterMove>
void tpumoliste::replayRecords(const tbefehl* records, std::size_t n, TColor symbol,
                               AfterMove& afterMove)
{
    if (n == 0)
        return;
    // Every record sets the colours and the pen as it is replayed; only a move uses them, so
    // they are set for the moves and, at the end, as the last record leaves them.
    farben(records[n - 1].farbe, hg, symbol);
    const tbefehl& last = records[n - 1];
    TCanvas& canvas = Canvas();
    const double halfWidth = Width() / 2;
    const double halfHeight = Height() / 2;
    tvektor at = pos;
    for (const tbefehl* b = records; b != records + n; ++b) {
        const ReplayStep& step = kReplaySteps[b->befehl];
        const double w
            = std::bit_cast<double>(std::bit_cast<std::uint64_t>(b->wert) ^ step.signFlip);
        if (step.kind == ReplayStep::move) {
            canvas.Pen.Color = b->farbe;
            const tvektor from = at;
            at = addieren(at, multiplizieren(richtung, w));
            const int x = turtle_detail::pictureColumn(at, halfWidth);
            const int y = turtle_detail::pictureRow(at, halfHeight);
            if (b->stift)
                canvas.LineTo(x, y);
            else
                canvas.MoveTo(x, y);
            afterMove(from, at, *b);
        } else if (step.kind == ReplayStep::turn) {
            drehen(this->*step.turned, this->*step.towards, w);
        }
    }
    pos = at;
    canvas.Pen.Color = last.farbe;
    stift_ab = last.stift;
}

void tpumoliste::replayRange(std::size_t first, std::size_t last)
{
    const TColor symbol = glyphColour();
    auto nothing = [](const tvektor&, const tvektor&, const tbefehl&) {};
    liste_.forEachBlockIn(first, last,
                          [this, symbol, &nothing](const tbefehl* records, std::size_t n) {
                              replayRecords(records, n, symbol, nothing);
                          });
    startsetzen();
}

void tpumoliste::replayStreamed(const tbefehl* records, std::size_t n)
{
    auto nothing = [](const tvektor&, const tvektor&, const tbefehl&) {};
    replayRecords(records, n, glyphColour(), nothing);
}

void tpumoliste::replayStreamed(const tbefehl* records, std::size_t n, MoveObserver& observer)
{
    auto tell = [&observer](const tvektor& from, const tvektor& to, const tbefehl& b) {
        observer.moved(TurtleMove { from, to, b.farbe, b.stift });
    };
    replayRecords(records, n, glyphColour(), tell);
}

void tpumoliste::bildzeichnen()
{
    replay([](const tvektor&, const tvektor&, const tbefehl&) {});
}

void tpumoliste::bildzeichnen(MoveObserver& observer)
{
    replay([&observer](const tvektor& from, const tvektor& to, const tbefehl& b) {
        observer.moved(TurtleMove { from, to, b.farbe, b.stift });
    });
}
