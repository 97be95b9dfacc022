/*
 * Carries out the page's actions on one command list and its view, then draws the outcome through
 * drawing_. Typed values go through checkValue before append stores them, and both ways of loading
 * a file share read. The list holds the records, zoom, colours and file name, while angles_
 * remembers how far pumo_ has been turned. Those two must change together, because turnTo works
 * from differences.
 */
#include "web/WebDrawing.h"

#include "commands/CommandSet.h"
#include "commands/FileNaming.h"
#include "commands/NumberInput.h"

#include <cmath>

void WebDrawing::start(int width, int height, TColor vg, TColor hg)
{
    pumoliste_.SetWidth(width);
    pumoliste_.SetHeight(height);
    pumoliste_.vg = vg;
    pumoliste_.hg = hg;
    pumoliste_.farben(vg, hg, tpumoliste::inversfarbe(hg));
    pumoliste_.groesse = 10.0;
    pumoliste_.clearscreen();
    pumoliste_.darstellen();
    redraw();
}

// An unreadable text still reaches the range test with the old value, so kNoNumber comes back only
// if that old value lies within min ... max; otherwise kOutOfRange replaces it.
std::int32_t WebDrawing::checkValue(std::string_view text, double& wert, double min, double max)
{
    std::int32_t fehler = 0;
    const double previous = wert;
    if (const auto number = convertInput(text, kDecimalSeparator)) {
        wert = *number;
    } else {
        wert = previous;
        fehler = kNoNumber;
    }
    // Written so that a value that compares with nothing (NaN) counts as outside as well.
    if (!(min <= wert && wert <= max)) {
        wert = previous;
        fehler = kOutOfRange;
    }
    return fehler;
}

std::int32_t WebDrawing::append(int code, std::string_view text, TColor colour, bool pen)
{
    // The range is tested before the cast because the cast keeps only the low eight bits: 257
    // would otherwise pass as command 1.
    const CommandInfo* info
        = code >= 1 && code <= 8 ? commandInfo(static_cast<std::uint8_t>(code)) : nullptr;
    if (info == nullptr) {
        return kNoNumber;
    }
    tbefehl record {};
    record.befehl = info->code;
    if (const std::int32_t fehler = checkValue(text, record.wert, -info->limit, info->limit)) {
        return fehler;
    }
    record.farbe = colour;
    record.stift = pen;
    pumoliste_.anfuegen(record);
    redraw();
    return 0;
}

void WebDrawing::undo()
{
    tbefehl scratch {};
    pumoliste_.entnehmen(scratch);
    redraw();
}

void WebDrawing::clear()
{
    // No redraw is needed here, since resetView ends with one.
    pumoliste_.loeschen();
    resetView();
}

std::int32_t WebDrawing::read(const std::string& path, bool turnBack)
{
    const std::string name = pumoliste_.dateiname;
    pumoliste_.dateiname = path;
    if (!pumoliste_.vorhanden()) {
        // After a failed open the list keeps the new path as its name; a failed restore puts the
        // old name back.
        if (!turnBack) {
            pumoliste_.dateiname = name;
        }
        return kNoCommandFile;
    }
    try {
        pumoliste_.oeffnen();
    } catch (...) {
        // The records read before the fault stay, and the picture shows them.
        redraw();
        throw;
    }
    if (turnBack) {
        resetView();
    } else {
        // A restored file only supplies records, so the list goes on under the name it had before.
        pumoliste_.dateiname = name;
        redraw();
    }
    return 0;
}

std::int32_t WebDrawing::open(const std::string& path)
{
    return read(path, true);
}

std::int32_t WebDrawing::restore(const std::string& path)
{
    return read(path, false);
}

std::int32_t WebDrawing::save(const std::string& chosen, const std::string& folder)
{
    const std::string r = fileNameFromChoice(chosen, folder);
    pumoliste_.dateiname = r;
    if (isRefusedFileName(r, folder)) {
        return kRefusedFileName;
    }
    // Nothing is put between folder and r, so r has to bring its own leading slash.
    pumoliste_.dateiname = folder + r + ".pmo";
    pumoliste_.speichern();
    return 0;
}

void WebDrawing::turnTo(int axis, double position)
{
    if (axis < 0 || axis > 2) {
        return;
    }
    // The redraw takes a turn, not a position: a bar moved from 30 to 45 turns the view by 15
    // more.
    const double d = position - angles_[axis];
    drawing_.redraw(axis == 0 ? d : 0, axis == 1 ? d : 0, axis == 2 ? d : 0);
    angles_[axis] = position;
}

void WebDrawing::resetView()
{
    // The angles go to 0 together with the turtle's reset; otherwise the next turnTo would
    // subtract a turn the view no longer has.
    angles_[0] = angles_[1] = angles_[2] = 0;
    pumo_.clearscreen();
    pumoliste_.zoom = ViewZoom {};
    redraw();
}

double WebDrawing::angle(int axis) const
{
    return axis >= 0 && axis <= 2 ? angles_[axis] : 0;
}

void WebDrawing::setZoom(const ViewZoom& zoom)
{
    pumoliste_.zoom = zoom;
    redraw();
}

void WebDrawing::zoomBy(int steps)
{
    // Beyond these scales a picture shows nothing useful and coordinates near overflow.
    constexpr double kSmallest = 1.0 / 65536;
    constexpr double kLargest = 65536;
    constexpr double kStep = 1.4142135623730951;
    // Works on a copy, so the steps are drawn once, by setZoom. From scale 1 and shift 10, two
    // steps give about scale 2 and shift 20. A step that would leave the limits is dropped with
    // those after it, and the steps already made still count.
    ViewZoom z = pumoliste_.zoom;
    if (steps == 0) {
        z = ViewZoom {};
    } else {
        for (int i = 0; i < (steps > 0 ? steps : -steps); ++i) {
            const double factor = steps > 0 ? kStep : 1 / kStep;
            const double scale = z.scale * factor;
            if (scale < kSmallest || scale > kLargest) {
                break;
            }
            // About the picture's centre: the shift grows with the scale.
            z = { scale, z.shiftX * factor, z.shiftY * factor };
        }
    }
    setZoom(z);
}

void WebDrawing::pan(double dx, double dy)
{
    // Shifts add up, so a single NaN or infinity would spoil every later pan until the zoom is
    // replaced.
    if (!std::isfinite(dx) || !std::isfinite(dy)) {
        return;
    }
    ViewZoom z = pumoliste_.zoom;
    z.shiftX += dx;
    z.shiftY += dy;
    setZoom(z);
}

void WebDrawing::setPictureSize(int width, int height)
{
    pumoliste_.SetWidth(width);
    pumoliste_.SetHeight(height);
    redraw();
}

void WebDrawing::setColours(TColor vg, TColor hg)
{
    pumoliste_.vg = vg;
    // With the background unchanged the picture stays as it is, and only the stored foreground
    // differs.
    if (hg == pumoliste_.hg) {
        return;
    }
    pumoliste_.hg = hg;
    pumoliste_.farben(vg, hg, tpumoliste::inversfarbe(hg));
    redraw();
}

void WebDrawing::setGlyphShown(bool shown)
{
    if (shown) {
        pumoliste_.zeigen();
    } else {
        pumoliste_.verstecken();
    }
    redraw();
}

void WebDrawing::redrawFirst(std::size_t count)
{
    // The count is not kept, so the next plain redraw shows the whole list again.
    drawing_.redraw(0, 0, 0, {}, count);
}

void WebDrawing::redraw()
{
    drawing_.redraw(0, 0, 0);
}
