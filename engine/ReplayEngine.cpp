#include "engine/ReplayEngine.h"

#include "engine/ReplayStep.h"
#include "platform/LayoutShift.h"
#include "platform/StdGaps.h"
#include "platform/VectorState.h"

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cstdint>
#include <type_traits>

namespace {

// What the plain replay does after a move: nothing.
constexpr auto kNothingAfterMove = [](const tvektor&, const tvektor&, const tbefehl&) {};

// What a replay that tells an observer does after a move.
auto tellingAfterMove(MoveObserver& observer)
{
    return [&observer](const tvektor& from, const tvektor& to, const tbefehl& b) {
        observer.moved(TurtleMove { from, to, b.farbe, b.stift });
    };
}

} // namespace

ReplayEngine::ReplayEngine(const Settings& settings)
    : settings_(settings)
    , kept_(settings.keeping)
{
}

// Moves w along direction from the cursor, drawing (into the batch) as record b says, then tells
// afterMove.
template<class AfterMove>
static void moveOn(const tvektor& direction, double w, const tbefehl& b, auto& cursor,
                   AfterMove& afterMove)
{
    const tvektor from = cursor.at;
    const TPoint to = turtle_detail::advance(cursor.projection, cursor.at, direction, w);
    if (b.stift && cursor.canvas.LineTouches(cursor.pen, to))
        cursor.lines.add(cursor.pen, to, b.farbe);
    cursor.pen = to;
    afterMove(from, cursor.at, b);
}

// The position and axes are kept in locals while the records run and written back at the end:
// nothing the loop calls reads them, so a move need not wait for the last one's store. One branch
// per record on what it is: a drawing's moves and turns follow the figure's pattern, which the
// processor predicts (a loop without that branch measured slower on every benchmark drawing).
// While taping, the tape position is the number of turns since the list's first record.
template<class AfterMove>
void ReplayEngine::replayRecords(tpumo& turtle, const ReplayColours& colours,
                                 const tbefehl* records, std::size_t n, std::size_t& tape,
                                 AfterMove& afterMove)
{
    if (n == 0)
        return;
    // A redraw follows whatever ran before it, Qt's drawing too.
    clearUpperVectorState();
    // Every record sets the colours and the pen as it is replayed; only a move uses them, so
    // they are set for the moves and, at the end, as the last record leaves them.
    const tbefehl& last = records[n - 1];
    turtle.farben(last.farbe, colours.background, colours.glyph);
    TCanvas& canvas = turtle.Canvas();
    // A replay that tells an observer of its moves draws each line before the next move.
    lines_.begin(canvas,
                 !std::is_same_v<AfterMove, std::remove_const_t<decltype(kNothingAfterMove)>>);
    MoveCursor cursor { canvas, lines_, turtle.projection(), turtle.pos, canvas.PenPos() };
    tvektor axes[3] = { turtle.richtung, turtle.links, turtle.oben };
    // The tape position stays in a register while the records run.
    std::size_t position = tape;
    for (const tbefehl* b = records; b != records + n; ++b) {
        prefetchAhead(b);
        const ReplayStep& step = kReplaySteps[b->befehl];
        const double w = step.valueOf(*b);
        if (step.kind == ReplayStep::move)
            moveOn(axes[0], w, *b, cursor, afterMove);
        else if (step.kind == ReplayStep::turn)
            turtle_detail::turnAxes(axes[step.turned], axes[step.towards],
                                    turns_.sinCos(w, position));
    }
    tape = position;
    turtle.richtung = axes[0];
    turtle.links = axes[1];
    turtle.oben = axes[2];
    turtle.pos = cursor.at;
    lines_.flush();
    canvas.MoveTo(cursor.pen.x, cursor.pen.y);
    canvas.Pen.Color = last.farbe;
    turtle.stift_ab = last.stift;
}

template<class AfterMove>
void ReplayEngine::replayRange(tpumo& turtle, const ReplayColours& colours,
                               const CommandStore& records, std::size_t first, std::size_t last,
                               std::size_t& tape, AfterMove& afterMove)
{
    records.forEachBlockIn(first, last, [&](const tbefehl* block, std::size_t n) {
        replayRecords(turtle, colours, block, n, tape, afterMove);
    });
}

void ReplayEngine::startTape()
{
    if (settings_.tapeTurns)
        turns_.startTape();
}

void ReplayEngine::stopTape(std::size_t tape)
{
    if (settings_.tapeTurns)
        turns_.stopTape(tape);
}

void ReplayEngine::replay(tpumo& turtle, const ReplayColours& colours, const CommandStore& records,
                          std::size_t first, std::size_t last, MoveObserver* observer)
{
    // Turn positions on the tape count from the first record: a replay from elsewhere does not
    // know where its turns stand on it.
    const bool taped = first == 0;
    std::size_t tape = 0;
    auto run = [&](auto& afterMove) {
        if (taped)
            startTape();
        replayRange(turtle, colours, records, first, last, tape, afterMove);
        if (taped)
            stopTape(tape);
    };
    if (observer != nullptr) {
        auto tell = tellingAfterMove(*observer);
        run(tell);
    } else {
        auto nothing = kNothingAfterMove;
        run(nothing);
    }
}

void ReplayEngine::replay(tpumo& turtle, const ReplayColours& colours, const tbefehl* records,
                          std::size_t n, MoveObserver* observer)
{
    std::size_t tape = 0;
    if (observer != nullptr) {
        auto tell = tellingAfterMove(*observer);
        replayRecords(turtle, colours, records, n, tape, tell);
    } else {
        auto nothing = kNothingAfterMove;
        replayRecords(turtle, colours, records, n, tape, nothing);
    }
}

void ReplayEngine::replayKept(tpumo& turtle, const tpumo& view, const ReplayColours& colours,
                              const CommandStore& records, std::size_t last)
{
    if (!settings_.keepPictures || !kept_.pays(turtle.Width(), turtle.Height(), last)) {
        kept_.release();
        turtle.clearscreen();
        turtle.aufkurs(view);
        replay(turtle, colours, records, 0, last);
        return;
    }
    const KeptPicture::Key key = KeptPicture::keyOf(view, turtle, colours.background);
    // Checkpoints are laid by the redraws of an unchanged view, those after edits: a view that
    // keeps turning would copy them for nothing.
    const bool sameView = kept_.hasKey(key);
    const KeptPicture::Checkpoint* from = kept_.startingPoint(key, last);
    std::size_t first = 0;
    std::size_t tape = 0;
    if (from == nullptr) {
        kept_.startOver(key);
        turtle.clearscreen();
        turtle.aufkurs(view);
    } else {
        first = from->index;
        tape = from->turtle.turnTape;
        kept_.resumeFrom(*from);
        KeptPicture::restore(turtle, *from);
        if (first > 0)
            turtle.farben(turtle.Canvas().Pen.Color, colours.background, colours.glyph);
    }
    if (first == last)
        return;
    const TPoint start = turtle.Canvas().PenPos();
    auto nothing = kNothingAfterMove;
    startTape();
    if (!sameView) {
        replayRange(turtle, colours, records, first, last, tape, nothing);
    } else {
        for (std::size_t at = first; at < last;) {
            const std::size_t spacing = kept_.spacing();
            const std::size_t next = std::min(last, (at / spacing + 1) * spacing);
            replayRange(turtle, colours, records, at, next, tape, nothing);
            at = next;
            if (at % spacing == 0)
                kept_.passed(turtle, at, tape);
        }
    }
    stopTape(tape);
    // One command drew at most its line, which lies within its ends.
    const TPoint end = turtle.Canvas().PenPos();
    const bool oneCommand
        = last - first == 1 && std::max({ start.x, start.y, end.x, end.y }) < INT_MAX;
    TRect drawn {};
    if (oneCommand)
        drawn = TRect { std::min(start.x, end.x), std::min(start.y, end.y),
                        std::max(start.x, end.x) + 1, std::max(start.y, end.y) + 1 };
    kept_.keepLatest(turtle, last, tape, oneCommand ? &drawn : nullptr);
}
