#include "commands/Pumoliste_U.h"

#include "commands/CommandSet.h"
#include "platform/LayoutShift.h"
#include "platform/VectorState.h"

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
    // The axes a turn turns: 0 richtung, 1 links, 2 oben. A record that is not a turn has the
    // scratch axis 3 for both, for the replay that runs every record through the same steps.
    std::uint8_t turned = kScratch;
    std::uint8_t towards = kScratch;
    // Flips the sign bit of wert for a negated command: -w exactly, NaN included.
    std::uint64_t signFlip = 0;

    static constexpr std::uint8_t kScratch = 3;
};

constexpr std::uint8_t axisNumber(tvektor tpumo::*axis)
{
    return axis == &tpumo::richtung ? 0 : axis == &tpumo::links ? 1 : 2;
}

constexpr std::array<ReplayStep, 256> kReplaySteps = [] {
    std::array<ReplayStep, 256> steps {};
    for (const CommandInfo& command : kCommands) {
        ReplayStep& step = steps[command.code];
        step.kind = command.moves ? ReplayStep::move : ReplayStep::turn;
        step.signFlip = command.negated ? std::uint64_t { 1 } << 63 : 0;
        if (!command.moves) {
            step.turned = axisNumber(command.turned);
            step.towards = axisNumber(command.towards);
        }
    }
    return steps;
}();

static_assert(axisNumber(&tpumo::oben) == 2 && kReplaySteps[commandCode("nre")].turned == 1);

// What the plain replay does after a move: nothing.
constexpr auto kNothingAfterMove = [](const tvektor&, const tvektor&, const tbefehl&) {};

// What a replay that tells an observer does after a move.
auto tellingAfterMove(MoveObserver& observer)
{
    return [&observer](const tvektor& from, const tvektor& to, const tbefehl& b) {
        observer.moved(TurtleMove { from, to, b.farbe, b.stift });
    };
}

// Records per piece: a piece's pending moves stay in the first-level cache.
constexpr std::size_t kPiece = 512;

double signedValue(const tbefehl& b, const ReplayStep& step)
{
    return std::bit_cast<double>(std::bit_cast<std::uint64_t>(b.wert) ^ step.signFlip);
}

// Whether the moves and turns at the start of a piece follow a short pattern (a figure repeated:
// a side, a corner, ...) that the processor's branch prediction learns. Such a piece runs best
// with a branch per record; a random mix of moves and turns runs best without.
bool followsAPattern(const tbefehl* records, std::size_t n)
{
    constexpr std::size_t kSample = 32;
    constexpr std::size_t kLongestPeriod = 4;
    const std::size_t sample = n < kSample ? n : kSample;
    if (sample <= kLongestPeriod)
        return true;
    std::array<ReplayStep::Kind, kSample> kinds {};
    for (std::size_t i = 0; i < sample; ++i)
        kinds[i] = kReplaySteps[records[i].befehl].kind;
    std::size_t best = 0;
    for (std::size_t period = 1; period <= kLongestPeriod; ++period) {
        std::size_t same = 0;
        for (std::size_t i = period; i < sample; ++i)
            same += kinds[i] == kinds[i - period] ? 1 : 0;
        // Compared over the same number of records for every period.
        same = same * (sample - 1) / (sample - period);
        best = same > best ? same : best;
    }
    return best * 5 >= (sample - 1) * 4;
}

} // namespace

// The position is kept in a local while the records run and written back at the end: nothing
// the loop calls reads it, so a move need not wait for the last one's store.
template<class AfterMove>
void tpumoliste::replayRecords(const tbefehl* records, std::size_t n, TColor symbol,
                               AfterMove& afterMove)
{
    if (n == 0)
        return;
    // A redraw follows whatever ran before it, Qt's drawing too.
    clearUpperVectorState();
    // Every record sets the colours and the pen as it is replayed; only a move uses them, so
    // they are set for the moves and, at the end, as the last record leaves them.
    farben(records[n - 1].farbe, hg, symbol);
    const tbefehl& last = records[n - 1];
    MoveCursor cursor { Canvas(), originColumn(), originRow(), zoom.scale, pos };
    for (std::size_t first = 0; first < n; first += kPiece) {
        const std::size_t count = n - first < kPiece ? n - first : kPiece;
        if (followsAPattern(records + first, count))
            replayBranching(records + first, count, cursor, afterMove);
        else
            replayBranchFree(records + first, count, cursor, afterMove);
    }
    pos = cursor.at;
    cursor.canvas.Pen.Color = last.farbe;
    stift_ab = last.stift;
}

template<class AfterMove>
void tpumoliste::replayBranching(const tbefehl* records, std::size_t n, MoveCursor& cursor,
                                 AfterMove& afterMove)
{
    tvektor axes[3] = { richtung, links, oben };
    std::size_t tape = turnTapePosition();
    for (const tbefehl* b = records; b != records + n; ++b) {
        const ReplayStep& step = kReplaySteps[b->befehl];
        const double w = signedValue(*b, step);
        if (step.kind == ReplayStep::move)
            move(axes[0], w, *b, cursor, afterMove);
        else if (step.kind == ReplayStep::turn)
            drehen(axes[step.turned], axes[step.towards], w, tape);
    }
    keepTapePosition(tape);
    richtung = axes[0];
    links = axes[1];
    oben = axes[2];
}

// Every record turns (a record that is not a turn turns the scratch axis) and notes richtung as
// a pending move, which only a move keeps; then the piece's moves are made. The turns wait on
// each other through memory anyway; without a branch between moves and turns they no longer
// wait for mispredicted ones as well.
template<class AfterMove>
void tpumoliste::replayBranchFree(const tbefehl* records, std::size_t n, MoveCursor& cursor,
                                  AfterMove& afterMove)
{
    struct PendingMove
    {
        tvektor direction;
        double w;
        const tbefehl* record;
    };
    PendingMove pending[kPiece + 1];
    std::size_t moves = 0;
    tvektor axes[4] = { richtung, links, oben, {} };
    std::size_t tape = turnTapePosition();
    for (const tbefehl* b = records; b != records + n; ++b) {
        const ReplayStep& step = kReplaySteps[b->befehl];
        const double w = signedValue(*b, step);
        drehen(axes[step.turned], axes[step.towards],
               sinCosIfTurn(w, step.kind == ReplayStep::turn, tape));
        pending[moves] = { axes[0], w, b };
        moves += step.kind == ReplayStep::move ? 1 : 0;
    }
    keepTapePosition(tape);
    richtung = axes[0];
    links = axes[1];
    oben = axes[2];
    for (std::size_t i = 0; i < moves; ++i)
        move(pending[i].direction, pending[i].w, *pending[i].record, cursor, afterMove);
}

void tpumoliste::replayRange(std::size_t first, std::size_t last)
{
    const TColor symbol = glyphColour();
    auto nothing = kNothingAfterMove;
    liste_.forEachBlockIn(first, last,
                          [this, symbol, &nothing](const tbefehl* records, std::size_t n) {
                              replayRecords(records, n, symbol, nothing);
                          });
    startsetzen();
}

void tpumoliste::replayStreamed(const tbefehl* records, std::size_t n)
{
    auto nothing = kNothingAfterMove;
    replayRecords(records, n, glyphColour(), nothing);
}

void tpumoliste::replayStreamed(const tbefehl* records, std::size_t n, MoveObserver& observer)
{
    auto tell = tellingAfterMove(observer);
    replayRecords(records, n, glyphColour(), tell);
}

void tpumoliste::bildzeichnen()
{
    replay(kNothingAfterMove);
}

void tpumoliste::bildzeichnen(MoveObserver& observer)
{
    replay(tellingAfterMove(observer));
}
