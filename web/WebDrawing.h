#pragma once

#include "commands/Befehl.h"
#include "engine/ListDrawing.h"
#include "commands/Pumoliste_U.h"
#include "platform/Colors.h"
#include "turtle/Pumo_U.h"
#include "turtle/ViewZoom.h"

#include <cstdint>
#include <string>
#include <string_view>

// The drawing beneath the browser page: the command list with its picture, the view (the three
// scroll bars' angles, the view turtle, the zoom) and the rule of each command, as the window
// runs it. Errors of input are returned as the window's error codes (`fehler`); faults of
// files leave as exceptions (EInOutError). The page only shows what this holds.
class WebDrawing
{
public:
    static constexpr std::int32_t kNoNumber = 1;
    static constexpr std::int32_t kOutOfRange = 2;
    static constexpr std::int32_t kNoCommandFile = 3;
    static constexpr std::int32_t kRefusedFileName = 4;
    // The page is German: values are shown and typed with a decimal comma.
    static constexpr char kDecimalSeparator = ',';

    WebDrawing() = default;
    WebDrawing(const WebDrawing&) = delete;
    WebDrawing& operator=(const WebDrawing&) = delete;

    // The view turtle (only its orientation is used) and the list turtle with the picture.
    const tpumo& view() const { return pumo_; }
    tpumoliste& list() { return pumoliste_; }
    const tpumoliste& list() const { return pumoliste_; }

    // A fresh list and view with a picture of this size and these colours, drawn.
    void start(int width, int height, TColor vg, TColor hg);

    // The check of a typed value: the number read from text, or previous with the error code
    // when the text is no number or the number lies outside min ... max.
    static std::int32_t checkValue(std::string_view text, double& wert, double min, double max);
    // "Ausführen": appends command code (1 ... 8) with the typed value once it passes the check
    // against the command's limit; returns the check's error code, nothing changes on an error.
    std::int32_t append(int code, std::string_view text, TColor colour, bool pen);
    // "Rückgängig": takes back the newest command; an empty list stays empty.
    void undo();
    // "Alles löschen": removes every command and turns the view back.
    void clear();
    // "Öffnen": reads the command file at path and appends its records, then turns the view
    // back; kNoCommandFile when there is no such file or it is none.
    std::int32_t open(const std::string& path);
    // Appends the command file at path as open does, but the view stays as it is
    // ("Letzte Zeichnung wiederherstellen").
    std::int32_t restore(const std::string& path);
    // "Speichern" under the name the user chose in folder (no "/" at its end unless the root):
    // the name cut as saving cuts it, with ".pmo"; kRefusedFileName for a name that saving
    // refuses, and nothing is written. The written file's name is list().dateiname.
    std::int32_t save(const std::string& chosen, const std::string& folder);

    // A scroll bar's new position: turns the view about its axis (0 x, 1 y, 2 z) by the
    // difference to the bar's last position and draws.
    void turnTo(int axis, double position);
    // "Neu zeichnen": the view turned back, the bars at 0, 1:1.
    void resetView();
    double angle(int axis) const;
    void setZoom(const ViewZoom& zoom);
    // Enlarges (steps > 0) or makes smaller (< 0) by steps of the square root of two about the
    // picture's centre; 0 goes back to 1:1 and the centre.
    void zoomBy(int steps);
    // Moves the picture by dx, dy pixels.
    void pan(double dx, double dy);
    const ViewZoom& zoom() const { return pumoliste_.zoom; }
    void setPictureSize(int width, int height);
    // A new foreground only applies to the next command; a new background draws anew.
    void setColours(TColor vg, TColor hg);
    void setGlyphShown(bool shown);
    // Draws the first count commands only (playback); all of them again with redraw().
    void redrawFirst(std::size_t count);
    void redraw();

private:
    std::int32_t read(const std::string& path, bool turnBack);

    tpumo pumo_;
    tpumoliste pumoliste_;
    ListDrawing drawing_ { pumo_, pumoliste_ };
    double angles_[3] = { 0, 0, 0 };
};
