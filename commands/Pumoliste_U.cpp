#include "commands/Pumoliste_U.h"

#include "commands/CommandSet.h"
#include "platform/LayoutShift.h"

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

// afterMove(from, record) runs after each move; the plain replay passes one that does nothing,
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

// w, or -w for a negated command, without a branch.
double signedValue(double w, bool negated)
{
    return std::bit_cast<double>(std::bit_cast<std::uint64_t>(w)
                                 ^ (static_cast<std::uint64_t>(negated) << 63));
}

} // namespace

template<class AfterMove>
void tpumoliste::replayRecords(const tbefehl* records, std::size_t n, TColor symbol,
                               AfterMove& afterMove)
{
    if (n == 0)
        return;
    // Every record sets the colours and the pen as it is replayed; only a move uses them, so
    // they are set for the moves and, at the end, as the last record leaves them.
    farben(records[n - 1].farbe, hg, symbol);
    const bool lastPen = records[n - 1].stift;
    for (const tbefehl* b = records; b != records + n; ++b) {
        const CommandInfo* command = commandInfo(b->befehl);
        if (command == nullptr)
            continue;
        const double w = signedValue(b->wert, command->negated);
        if (command->moves) {
            Canvas().Pen.Color = b->farbe;
            stift_ab = b->stift;
            const tvektor from = pos;
            vw(w);
            afterMove(from, *b);
        } else {
            drehen(this->*command->turned, this->*command->towards, w);
        }
    }
    Canvas().Pen.Color = records[n - 1].farbe;
    stift_ab = lastPen;
}

void tpumoliste::replayRange(std::size_t first, std::size_t last)
{
    const TColor symbol = glyphColour();
    auto nothing = [](const tvektor&, const tbefehl&) {};
    liste_.forEachBlockIn(first, last,
                          [this, symbol, &nothing](const tbefehl* records, std::size_t n) {
                              replayRecords(records, n, symbol, nothing);
                          });
    startsetzen();
}

void tpumoliste::replayStreamed(const tbefehl* records, std::size_t n)
{
    auto nothing = [](const tvektor&, const tbefehl&) {};
    replayRecords(records, n, glyphColour(), nothing);
}

void tpumoliste::replayStreamed(const tbefehl* records, std::size_t n, MoveObserver& observer)
{
    auto tell = [this, &observer](const tvektor& from, const tbefehl& b) {
        observer.moved(TurtleMove { from, pos, b.farbe, stift_ab });
    };
    replayRecords(records, n, glyphColour(), tell);
}

void tpumoliste::bildzeichnen()
{
    replay([](const tvektor&, const tbefehl&) {});
}

void tpumoliste::bildzeichnen(MoveObserver& observer)
{
    replay([this, &observer](const tvektor& from, const tbefehl& b) {
        observer.moved(TurtleMove { from, pos, b.farbe, stift_ab });
    });
}
