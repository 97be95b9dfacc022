#pragma once

#include "commands/Befehl.h"
#include "commands/Pumoliste_U.h"
#include "document/DevicePicture.h"
#include "document/DrawingObserver.h"
#include "document/PictureChange.h"
#include "document/Restoration.h"
#include "document/ViewAngles.h"
#include "engine/ListDrawing.h"
#include "engine/ReplayState.h"
#include "files/ListMirror.h"
#include "platform/Colors.h"
#include "turtle/Pumo_U.h"
#include "turtle/View.h"
#include "turtle/ViewZoom.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The drawing beneath the window: the command list with its picture, the command file's name,
// the view (the scroll bars' angles, the view turtle's axes, zoom and pan) and the list's mirror
// in the user's state folder. Each operation is the whole rule of its command: it changes the
// drawing, lets the mirror follow, draws the picture anew and then tells every observer once what
// changed. Errors of input are returned as the window's error codes (`fehler`); faults of files
// leave as exceptions, after the observers have heard of the records that stay.
class DrawingDocument
{
public:
    // Error codes as the window shows them.
    static constexpr std::int32_t kNoNumber = 1;
    static constexpr std::int32_t kOutOfRange = 2;
    static constexpr std::int32_t kNoCommandFile = 3;
    static constexpr std::int32_t kRefusedFileName = 4;

    DrawingDocument();
    DrawingDocument(const DrawingDocument&) = delete;
    DrawingDocument& operator=(const DrawingDocument&) = delete;
    // Lets go of every observer still subscribed; none hears of this document again.
    ~DrawingDocument();

    // Observers hear of each change in the order they subscribed; subscribing twice is once.
    void subscribe(DrawingObserver& observer);
    void unsubscribe(DrawingObserver& observer);
    // Whether observers are being told of a change now, when none may change the document.
    bool telling() const { return telling_; }

    // The view turtle (only its orientation is used) and the list turtle with the picture.
    tpumo& view() { return pumo_; }
    const tpumo& view() const { return pumo_; }
    tpumoliste& list() { return pumoliste_; }
    const tpumoliste& list() const { return pumoliste_; }
    // The view as one value: where its turns have brought it, and its zoom and pan.
    View shownView() const { return View::of(pumo_, pumoliste_.zoom); }
    ViewAngles& angles() { return angles_; }
    const ViewAngles& angles() const { return angles_; }

    // A fresh list and view with a picture of this size and these colours, drawn.
    void start(int width, int height, TColor vg, TColor hg);

    // The check of a typed value: the number read from text, or previous with the error code
    // when the text is no number or the number lies outside min ... max.
    static std::int32_t checkValue(std::string_view text, char decimalSeparator, double& wert,
                                   double min, double max);
    // Appends command `code` (1 ... 8) with the typed value, once it passes the check against the
    // command's limit; returns the check's error code, and nothing changes on an error.
    std::int32_t append(int code, std::string_view text, char decimalSeparator, TColor colour,
                        bool pen);
    // Appends records as they are.
    void append(const tbefehl& befehl);
    void append(const std::vector<tbefehl>& records);
    // Appends the newest anzahl records mal times more, as tpumoliste::wiederholen does with room
    // for room records more; what it throws leaves the list as it was.
    void repeat(std::size_t anzahl, std::size_t mal, std::uint64_t room);
    // Takes back the newest command; an empty list stays empty.
    void undo();
    // Removes every command and turns the view back.
    void clear();

    // Reads a command file and appends its records, then turns the view back. kNoCommandFile
    // when there is no such file; the file's name becomes the list's.
    std::int32_t open(const std::string& path);
    // Saves into folder (no "/" at its end unless the root) under name, the chosen name as
    // fileNameFromChoice cuts it, with ".pmo". kRefusedFileName for a name that saving refuses;
    // the list's name then is the cut name, and nothing is written.
    std::int32_t save(const std::string& name, const std::string& folder);

    // The user's state folder in which the mirror is kept (none when empty); left drawings
    // besides the newest `kept` are removed.
    void keepIn(const std::string& folder, std::size_t kept);
    // Whether there is a drawing to restore: the one "Alles löschen" cleared, or one an ended
    // window left.
    bool offersLeftDrawing() const;
    // Brings back what "Alles löschen" cleared, or else appends the newest drawing an ended
    // window left, as far as its companion vouches for it and within the budget of a file's
    // reading, as open does; the list keeps its name. A left drawing is no longer offered once
    // this window's mirror keeps it; an empty or damaged one is set aside. Faults of reading
    // leave as exceptions, after the records read have been shown.
    Restoration restore();
    // Appends the command file at path as restore() appends a left drawing, for a drawing kept
    // elsewhere (the browser's storage): the list keeps its name, the view turns back.
    std::int32_t restoreFrom(const std::string& path);
    // Leaves the mirror for a later start and empties the list, as closing the window does.
    void leave();
    bool keepsWork() const { return mirror_.keeping(); }
    // The error number of the mirror's first failure to keep the list, 0 while none happened,
    // and the folder it keeps the list in.
    int keepingFailure() const { return mirror_.failure(); }
    const std::string& keepingFolder() const { return drawingFolder_; }

    // Turns the view by dx, dy and dz degrees about the global axes and draws the picture; the
    // one redraw, for every change.
    void turn(double dx, double dy, double dz);
    // Turns the view about one axis (0 x, 1 y, 2 z) to a scroll bar's new position.
    void turnTo(int axis, double position);
    // The view turned back, 1:1 and centred.
    void resetView();
    void setZoom(const ViewZoom& zoom);
    // The scale times factor (within the zoom's limits), about the picture's middle or about the
    // picture point (column, row), which stays where it is.
    void zoomBy(double factor);
    void zoomAt(double factor, double column, double row);
    // The picture moved by (dx, dy) pixels.
    void moveBy(double dx, double dy);
    // The zoom at which every pen-down line fits into the picture, with a margin, centred.
    ViewZoom fittedZoom() const;
    void fit();
    void setPictureSize(int width, int height);
    // A new foreground only applies to the next command; a new background draws anew.
    void setColours(TColor vg, TColor hg);
    void setGlyphShown(bool shown);

    // The picture of the first count commands only, as a playback shows it; the list's whole
    // picture comes back with drawAll() or with the next change. Observers hear each once, as a
    // picture drawn anew, or, where the device picture only drew more commands on, as the part
    // of the picture that shows what changed.
    void drawFirst(std::size_t count);
    void drawAll();
    // How many commands the picture shows: the whole list but after drawFirst, the playback's
    // position.
    std::size_t shownCount() const { return std::min(shownCount_, pumoliste_.count()); }

    // The screen's pixels per pixel of the picture (a high-density screen). Other than 1, every
    // redraw also draws the picture at the screen's resolution: the same view and commands, the
    // zoom's scale and the glyph times the ratio, the origin where it shows on the picture.
    // Setting it draws that picture at once and tells nobody: the drawing has not changed.
    void setDeviceRatio(double ratio);
    double deviceRatio() const { return deviceRatio_; }
    // That picture as the last redraw left it; nullptr at ratio 1, or when there was no memory
    // for it (the list's picture is still there).
    const tpumoliste* devicePicture() const { return deviceDrawn_ ? &device_.picture() : nullptr; }
    // With a device picture, the playback's pictures of the first commands leave the list's own
    // picture as it was; this draws it for whoever reads its pixels (copying, painting at
    // ratio 1). Nobody is told: the drawing has not changed.
    void drawListPicture();

private:
    template<class Call> void tell(Call call);
    // What happened to the list from firstRow on: the mirror follows, the picture is drawn, the
    // observers hear it.
    void listChanged(std::size_t firstRow, std::size_t countBefore);
    // The mirror follows the list (clearing: "Alles löschen" emptied it); true when whether it
    // holds a cleared drawing changed with it, which observers hear as keptWorkChanged.
    bool followList(bool clearing = false);
    // Records were read in from before on: kept, shown, the view turned back, drawn.
    void showRead(std::size_t before);
    Restoration restoreCleared();
    void viewTurnedBack();
    void redrawPicture(double dx, double dy, double dz);
    // The list's first count commands at the device ratio.
    void drawDevicePicture(std::size_t count);
    void drawn(const PictureChange& change);
    std::int32_t read(const std::string& path, bool asListName);
    // The part of the picture that one command more or less changes: its line and the glyph
    // where it stood and where it stands.
    PictureChange changeOfOneCommand(TPoint before, TPoint after) const;
    // The part of the list's picture that shows a change of the device picture.
    PictureChange shownPart(const PictureChange& deviceChange) const;

    tpumo pumo_;
    tpumoliste pumoliste_;
    ListDrawing drawing_ { pumo_, pumoliste_ };
    ViewAngles angles_;
    ListMirror mirror_;
    std::string drawingFolder_;
    std::vector<DrawingObserver*> observers_;
    bool telling_ = false;
    // The picture as the last redraw left it: how many commands it shows, and where the pen
    // stood.
    std::size_t drawnCount_ = 0;
    TPoint drawnPen_ {};
    bool drawnWhole_ = false;
    // Commands the list's picture shows: all but during a playback.
    std::size_t shownCount_ = ListDrawing::kAll;

    // The picture at the device ratio, drawn from the document's records.
    double deviceRatio_ = 1;
    DevicePicture device_;
    bool deviceDrawn_ = false;
    // drawFirst drew only the device picture: the list's is still that of before.
    bool listPictureBehind_ = false;
    // The records at the front of the list that are those of the last device picture's replay.
    std::size_t deviceUnchanged_ = 0;
};
