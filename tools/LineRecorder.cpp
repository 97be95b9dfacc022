/*
 * Turns commands into line segments by replaying them on a turtle of its own: an operation is
 * called through a member pointer, and the pen position before and after it gives the two ends of
 * a segment. The turtle gets its size, colours, cleared canvas and view before the first command
 * runs. The glyph is recorded last, because it starts from where the commands leave the turtle.
 */
#include "tools/LineRecorder.h"

#include "commands/CommandSet.h"
#include "commands/Pumoliste_U.h"
#include "turtle/Pumo_U.h"

#include <array>

namespace {

using TurtleOperation = void (tpumo::*)(double);

struct GlyphStep
{
    TurtleOperation operation;
    double sizeFactor; // the argument is sizeFactor * groesse
    double angle; // used when sizeFactor is 0
};

// The glyph's nine calls: half the base, the two sides, the other half, turned back.
constexpr std::array<GlyphStep, 9> kGlyphSteps = { {
    { &tpumo::re, 0, 90 },
    { &tpumo::vw, 0.5, 0 },
    { &tpumo::li, 0, 120 },
    { &tpumo::vw, 1, 0 },
    { &tpumo::li, 0, 120 },
    { &tpumo::vw, 1, 0 },
    { &tpumo::li, 0, 120 },
    { &tpumo::vw, 0.5, 0 },
    { &tpumo::li, 0, 90 },
} };

// Runs one operation and notes the line it drew, if any.
void runAndRecord(tpumo& turtle, TurtleOperation operation, double value, bool moves, TColor colour,
                  std::vector<Segment>& lines)
{
    const TPoint from = turtle.Canvas().PenPos();
    (turtle.*operation)(value);
    // A move with the pen up changes the position but leaves no segment; a pen-down move of no
    // length still gives one, with equal ends.
    if (moves && turtle.stift_ab) {
        lines.push_back(Segment { from, turtle.Canvas().PenPos(), colour });
    }
}

void recordGlyph(tpumo& turtle, TColor colour, std::vector<Segment>& lines)
{
    // The last command may have left the pen up, which would drop the glyph's lines.
    turtle.stift_ab = true;
    for (const GlyphStep& step : kGlyphSteps) {
        // A zero factor marks a turn; otherwise the length follows groesse, so 0.5 at a groesse of
        // 10 moves by 5.
        const double value = step.sizeFactor != 0 ? step.sizeFactor * turtle.groesse : step.angle;
        runAndRecord(turtle, step.operation, value, step.sizeFactor != 0, colour, lines);
    }
}

} // namespace

std::vector<Segment> recordLines(const std::vector<tbefehl>& records,
                                 const PictureSettings& settings)
{
    const TColor glyphColour = tpumoliste::inversfarbe(settings.background);
    tpumo turtle;
    turtle.SetSize(settings.width, settings.height);
    turtle.farben(clBlack, settings.background, glyphColour);
    turtle.groesse = kListGlyphSize;
    turtle.clearscreen();
    turtle.aufkurs(viewTurtle(settings));

    std::vector<Segment> lines;
    for (const tbefehl& b : records) {
        turtle.farben(b.farbe, settings.background, glyphColour);
        turtle.stift_ab = b.stift;
        if (const CommandInfo* command = commandInfo(b.befehl)) {
            runAndRecord(turtle, command->operation, b.wert, command->moves, b.farbe, lines);
        }
    }
    if (settings.glyph) {
        recordGlyph(turtle, glyphColour, lines);
    }
    return lines;
}
