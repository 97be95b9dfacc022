#include "document/DrawingDocument.h"

#include "commands/CommandSet.h"
#include "commands/FileNaming.h"
#include "commands/NumberInput.h"
#include "commands/RecordBudget.h"
#include "document/ProjectedExtent.h"
#include "document/ZoomSteps.h"
#include "engine/Redraw.h"
#include "files/DrawingFolder.h"
#include "files/ListMirrorReading.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <exception>
#include <optional>

namespace {

// Beyond this a pen position may have been cut to the canvas's range, and the picture is
// repainted whole.
constexpr int kFarOut = 1 << 24;

} // namespace

DrawingDocument::DrawingDocument() = default;

DrawingDocument::~DrawingDocument()
{
    for (DrawingObserver* observer : observers_)
        std::erase(observer->followed_, &observers_);
}

void DrawingDocument::subscribe(DrawingObserver& observer)
{
    if (std::find(observers_.cbegin(), observers_.cend(), &observer) != observers_.cend())
        return;
    observers_.push_back(&observer);
    observer.followed_.push_back(&observers_);
}

void DrawingDocument::unsubscribe(DrawingObserver& observer)
{
    std::erase(observers_, &observer);
    std::erase(observer.followed_, &observers_);
}

template<class Call> void DrawingDocument::tell(Call call)
{
    // A copy: an observer may leave, or end, while it is told; one that has left by the time its
    // turn comes is not told.
    const std::vector<DrawingObserver*> observers = observers_;
    const bool wasTelling = telling_;
    telling_ = true;
    try {
        for (DrawingObserver* observer : observers)
            if (std::find(observers_.cbegin(), observers_.cend(), observer) != observers_.cend())
                call(*observer);
    } catch (...) {
        telling_ = wasTelling;
        throw;
    }
    telling_ = wasTelling;
}

void DrawingDocument::drawn(const PictureChange& change)
{
    drawnCount_ = pumoliste_.count();
    drawnPen_ = pumoliste_.Canvas().PenPos();
    drawnWhole_ = true;
    tell([&change](DrawingObserver& o) { o.pictureChanged(change); });
}

void DrawingDocument::redrawPicture(double dx, double dy, double dz)
{
    // Should the picture not be drawn to its end, it is not the list's.
    drawnWhole_ = false;
    shownCount_ = ListDrawing::kAll;
    listPictureBehind_ = false;
    // The list's drawing marks its records unchanged; the device picture's replay has not seen
    // them yet.
    deviceUnchanged_ = std::min(deviceUnchanged_, pumoliste_.unchangedCount());
    drawing_.redraw(dx, dy, dz);
    drawDevicePicture(shownCount_);
}

void DrawingDocument::drawDevicePicture(std::size_t count)
{
    deviceUnchanged_ = std::min(deviceUnchanged_, pumoliste_.unchangedCount());
    deviceDrawn_ = false;
    if (deviceRatio_ == 1)
        return;
    try {
        device_.recordsChangedFrom(deviceUnchanged_);
        deviceUnchanged_ = ListDrawing::kAll;
        device_.draw(pumo_, pumoliste_, deviceRatio_, count);
        deviceDrawn_ = true;
    } catch (const std::exception&) {
        // Without memory for the sharper picture the list's own picture is still there.
        device_.release();
    }
}

void DrawingDocument::drawListPicture()
{
    if (!listPictureBehind_)
        return;
    listPictureBehind_ = false;
    // The list's drawing marks its records unchanged; the device picture has not seen them yet.
    deviceUnchanged_ = std::min(deviceUnchanged_, pumoliste_.unchangedCount());
    drawing_.redraw(0, 0, 0, {}, shownCount_);
}

void DrawingDocument::setDeviceRatio(double ratio)
{
    // A ratio the screen cannot have is taken as none.
    if (!std::isfinite(ratio) || !(ratio > 0))
        ratio = 1;
    if (std::memcmp(&ratio, &deviceRatio_, sizeof ratio) == 0)
        return;
    deviceRatio_ = ratio;
    if (ratio == 1) {
        // The list's picture is the one shown now.
        drawListPicture();
        device_.release();
    }
    drawDevicePicture(shownCount_);
}

void DrawingDocument::start(int width, int height, TColor vg, TColor hg)
{
    pumo_ = tpumo();
    pumoliste_ = tpumoliste();
    angles_ = ViewAngles {};
    setUpPicture(pumoliste_, width, height, vg, hg);
    pumoliste_.clearscreen();
    pumoliste_.darstellen();
    mirror_.follow(pumoliste_.records());
    redrawPicture(0, 0, 0);
    tell([](DrawingObserver& o) { o.changed(0); });
    tell([](DrawingObserver& o) { o.viewChanged(); });
    tell([](DrawingObserver& o) { o.fileNameChanged(); });
    drawn(PictureChange {});
}

std::int32_t DrawingDocument::checkValue(std::string_view text, char decimalSeparator, double& wert,
                                         double min, double max)
{
    std::int32_t fehler = 0;
    const double previous = wert;
    if (const auto number = convertInput(text, decimalSeparator)) {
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

std::int32_t DrawingDocument::append(int code, std::string_view text, char decimalSeparator,
                                     TColor colour, bool pen)
{
    if (code < 1 || code > static_cast<int>(kCommands.size()))
        return kNoNumber;
    tbefehl befehl;
    std::memset(&befehl, 0, sizeof befehl);
    befehl.befehl = static_cast<std::uint8_t>(code);
    const double limit = kCommands[static_cast<std::size_t>(code - 1)].limit;
    const std::int32_t fehler = checkValue(text, decimalSeparator, befehl.wert, -limit, limit);
    if (fehler > 0)
        return fehler;
    befehl.farbe = colour;
    befehl.stift = pen;
    append(befehl);
    return 0;
}

void DrawingDocument::append(const tbefehl& befehl)
{
    const std::size_t before = pumoliste_.count();
    pumoliste_.anfuegen(befehl);
    listChanged(before, before);
}

void DrawingDocument::append(const std::vector<tbefehl>& records)
{
    const std::size_t before = pumoliste_.count();
    try {
        for (const tbefehl& befehl : records)
            pumoliste_.anfuegen(befehl);
    } catch (...) {
        // What was appended before the list could grow no more stays, and is shown.
        if (pumoliste_.count() != before)
            listChanged(before, before);
        throw;
    }
    if (pumoliste_.count() != before)
        listChanged(before, before);
}

void DrawingDocument::repeat(std::size_t anzahl, std::size_t mal, std::uint64_t room)
{
    const std::size_t before = pumoliste_.count();
    pumoliste_.wiederholen(anzahl, mal, room);
    if (pumoliste_.count() != before)
        listChanged(before, before);
}

void DrawingDocument::undo()
{
    const std::size_t before = pumoliste_.count();
    tbefehl verworfen;
    std::memset(&verworfen, 0, sizeof verworfen);
    pumoliste_.entnehmen(verworfen);
    listChanged(pumoliste_.count(), before);
}

void DrawingDocument::clear()
{
    pumoliste_.loeschen();
    // The mirror keeps what was cleared, for restoring it.
    const bool kept = followList(true);
    tell([](DrawingObserver& o) { o.changed(0); });
    viewTurnedBack();
    tell([](DrawingObserver& o) { o.viewChanged(); });
    redrawPicture(0, 0, 0);
    drawn(PictureChange {});
    if (kept)
        tell([](DrawingObserver& o) { o.keptWorkChanged(); });
}

bool DrawingDocument::followList(bool clearing)
{
    const bool heldCleared = mirror_.holdsCleared();
    if (clearing)
        mirror_.followClearing(pumoliste_.records());
    else
        mirror_.follow(pumoliste_.records());
    return heldCleared != mirror_.holdsCleared();
}

void DrawingDocument::viewTurnedBack()
{
    angles_ = ViewAngles {};
    pumo_.clearscreen();
    // Back to 1:1 and the centre as well.
    pumoliste_.zoom = ViewZoom {};
}

void DrawingDocument::listChanged(std::size_t firstRow, std::size_t countBefore)
{
    // The mirror follows first: should drawing fail, the work is kept all the same.
    const bool kept = followList();
    const bool byOne = drawnWhole_ && drawnCount_ == countBefore
        && (pumoliste_.count() == countBefore + 1 || pumoliste_.count() + 1 == countBefore);
    const TPoint penBefore = drawnPen_;
    tell([firstRow](DrawingObserver& o) { o.changed(firstRow); });
    redrawPicture(0, 0, 0);
    drawn(byOne ? changeOfOneCommand(penBefore, pumoliste_.Canvas().PenPos()) : PictureChange {});
    if (kept)
        tell([](DrawingObserver& o) { o.keptWorkChanged(); });
}

PictureChange DrawingDocument::changeOfOneCommand(TPoint before, TPoint after) const
{
    const auto farOut = [](TPoint p) {
        return p.x < -kFarOut || p.x > kFarOut || p.y < -kFarOut || p.y > kFarOut;
    };
    if (farOut(before) || farOut(after))
        return PictureChange {};
    // Every corner of the glyph lies within its size times the projection's largest stretch
    // (below 1.12) of the pen; the glyph ends where it began, give or take a pixel.
    const int reach
        = (pumoliste_.sichtbar ? static_cast<int>(std::ceil(1.25 * pumoliste_.groesse)) : 0) + 3;
    if (!(pumoliste_.groesse >= 0 && pumoliste_.groesse < kFarOut))
        return PictureChange {};
    PictureChange change;
    change.whole = false;
    change.left = std::clamp(std::min(before.x, after.x) - reach, 0, pumoliste_.Width());
    change.top = std::clamp(std::min(before.y, after.y) - reach, 0, pumoliste_.Height());
    change.right = std::clamp(std::max(before.x, after.x) + reach + 1, 0, pumoliste_.Width());
    change.bottom = std::clamp(std::max(before.y, after.y) + reach + 1, 0, pumoliste_.Height());
    return change;
}

std::int32_t DrawingDocument::read(const std::string& path, bool asListName)
{
    // A drawing kept elsewhere is read as the list's own file would be, without taking its name.
    if (asListName) {
        pumoliste_.dateiname = path;
        tell([](DrawingObserver& o) { o.fileNameChanged(); });
    }
    if (!pumoliste_.vorhanden(path))
        return kNoCommandFile;
    const std::size_t before = pumoliste_.count();
    try {
        pumoliste_.oeffnen(path);
    } catch (...) {
        // The records read before the failure stay in the list, and so in its mirror and on
        // the screen.
        listChanged(before, before);
        throw;
    }
    showRead(before);
    return 0;
}

void DrawingDocument::showRead(std::size_t before)
{
    const bool kept = followList();
    tell([before](DrawingObserver& o) { o.changed(before); });
    viewTurnedBack();
    tell([](DrawingObserver& o) { o.viewChanged(); });
    redrawPicture(0, 0, 0);
    drawn(PictureChange {});
    if (kept)
        tell([](DrawingObserver& o) { o.keptWorkChanged(); });
}

std::int32_t DrawingDocument::open(const std::string& path)
{
    return read(path, true);
}

std::int32_t DrawingDocument::save(const std::string& name, const std::string& folder)
{
    const std::string& r = name;
    pumoliste_.dateiname = r;
    if (isRefusedFileName(r, folder)) {
        tell([](DrawingObserver& o) { o.fileNameChanged(); });
        return kRefusedFileName;
    }
    pumoliste_.dateiname = folder + r + ".pmo";
    tell([](DrawingObserver& o) { o.fileNameChanged(); });
    pumoliste_.speichern();
    return 0;
}

void DrawingDocument::keepIn(const std::string& folder, std::size_t kept)
{
    mirror_ = ListMirror(folder);
    drawingFolder_ = folder;
    if (!folder.empty())
        DrawingFolder(folder).prune(kept);
    mirror_.follow(pumoliste_.records());
    tell([](DrawingObserver& o) { o.keptWorkChanged(); });
}

bool DrawingDocument::offersLeftDrawing() const
{
    return mirror_.holdsCleared()
        || (!drawingFolder_.empty() && DrawingFolder(drawingFolder_).hasLeftDrawing());
}

Restoration DrawingDocument::restore()
{
    if (mirror_.holdsCleared())
        return restoreCleared();
    Restoration done;
    std::optional<LockedFile> left;
    if (!drawingFolder_.empty())
        left = DrawingFolder(drawingFolder_).claimNewest();
    if (!left) {
        tell([](DrawingObserver& o) { o.keptWorkChanged(); });
        return done;
    }
    // The budget of a list that files are read into, as opening one has it.
    const std::uint64_t listRecords = kCommandListBudget / sizeof(tbefehl);
    const std::uint64_t room
        = listRecords > pumoliste_.count() ? listRecords - pumoliste_.count() : 0;
    done.budget = std::min(room, recordsMemoryHolds());
    done.path = left->path;
    const LeftDrawing found = examineLeftDrawing(left->path, done.budget);
    done.info = found.info;
    switch (found.state) {
    case LeftDrawing::State::tooLarge:
        // Left as it is, for a start with more memory.
        done.outcome = Restoration::Outcome::tooLarge;
        return done;
    case LeftDrawing::State::empty:
    case LeftDrawing::State::damaged:
        done.outcome = found.state == LeftDrawing::State::empty ? Restoration::Outcome::empty
                                                                : Restoration::Outcome::damaged;
        done.aside = DrawingFolder::setAside(*left);
        left.reset();
        tell([](DrawingObserver& o) { o.keptWorkChanged(); });
        return done;
    case LeftDrawing::State::restorable:
        break;
    }
    const std::size_t before = pumoliste_.count();
    const auto take = [this](const tbefehl* records, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i)
            pumoliste_.anfuegen(records[i]);
    };
    try {
        readLeftDrawing(left->path, found.info.count, take);
    } catch (...) {
        showRead(before);
        throw;
    }
    // The view is turned back as after opening a file.
    showRead(before);
    // Now in this window's own mirror, the drawing is no longer offered on its own.
    if (mirror_.keeping())
        DrawingFolder::discard(*left);
    left.reset();
    tell([](DrawingObserver& o) { o.keptWorkChanged(); });
    done.outcome = Restoration::Outcome::restored;
    return done;
}

Restoration DrawingDocument::restoreCleared()
{
    Restoration done;
    done.path = mirror_.path();
    done.info.count = mirror_.count();
    done.info.total = done.info.count;
    done.info.cleared = true;
    const std::size_t before = pumoliste_.count();
    const auto take = [this](const tbefehl* records, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i)
            pumoliste_.anfuegen(records[i]);
    };
    try {
        readLeftDrawing(mirror_.path(), done.info.count, take);
    } catch (...) {
        mirror_.takeBackCleared();
        showRead(before);
        tell([](DrawingObserver& o) { o.keptWorkChanged(); });
        throw;
    }
    // The records are the list's again, and the mirror's file already holds them.
    mirror_.takeBackCleared();
    showRead(before);
    tell([](DrawingObserver& o) { o.keptWorkChanged(); });
    done.outcome = Restoration::Outcome::cleared;
    return done;
}

std::int32_t DrawingDocument::restoreFrom(const std::string& path)
{
    return read(path, false);
}

void DrawingDocument::leave()
{
    // The drawing stays in the state folder for the next start.
    mirror_.leave();
    pumoliste_.loeschen();
    tell([](DrawingObserver& o) { o.changed(0); });
}

void DrawingDocument::turn(double dx, double dy, double dz)
{
    redrawPicture(dx, dy, dz);
    tell([](DrawingObserver& o) { o.viewChanged(); });
    drawn(PictureChange {});
}

void DrawingDocument::turnTo(int axis, double position)
{
    double* const angle = axis == 0 ? &angles_.x : axis == 1 ? &angles_.y : &angles_.z;
    const double d = position - *angle;
    redrawPicture(axis == 0 ? d : 0, axis == 1 ? d : 0, axis == 2 ? d : 0);
    *angle = position;
    tell([](DrawingObserver& o) { o.viewChanged(); });
    drawn(PictureChange {});
}

void DrawingDocument::resetView()
{
    viewTurnedBack();
    tell([](DrawingObserver& o) { o.viewChanged(); });
    redrawPicture(0, 0, 0);
    drawn(PictureChange {});
}

void DrawingDocument::setZoom(const ViewZoom& zoom)
{
    pumoliste_.zoom = zoom;
    redrawPicture(0, 0, 0);
    tell([](DrawingObserver& o) { o.viewChanged(); });
    drawn(PictureChange {});
}

void DrawingDocument::zoomBy(double factor)
{
    setZoom(zoomsteps::zoomedAboutCentre(pumoliste_.zoom, pumoliste_.Width(), pumoliste_.Height(),
                                         factor));
}

void DrawingDocument::zoomAt(double factor, double column, double row)
{
    setZoom(zoomsteps::zoomedAbout(pumoliste_.zoom, pumoliste_.Width(), pumoliste_.Height(), factor,
                                   column, row));
}

void DrawingDocument::moveBy(double dx, double dy)
{
    ViewZoom zoom = pumoliste_.zoom;
    zoom.shiftX += dx;
    zoom.shiftY += dy;
    setZoom(zoom);
}

ViewZoom DrawingDocument::fittedZoom() const
{
    // Only the moves are measured: a turtle without pixels replays them, and the picture stays.
    tpumoliste measure;
    measure.Canvas().DropPixels();
    setUpPicture(measure, pumoliste_.Width(), pumoliste_.Height(), pumoliste_.vg, pumoliste_.hg);
    measure.zoom = pumoliste_.zoom;
    measure.clearscreen();
    measure.aufkurs(pumo_);
    ProjectedExtent extent;
    ReplayEngine(ReplayEngine::Settings::drawnOnce())
        .replay(measure, measure.replayColours(), pumoliste_.records(), 0, pumoliste_.count(),
                &extent);
    return zoomsteps::fitted(extent, pumoliste_.Width(), pumoliste_.Height());
}

void DrawingDocument::fit()
{
    setZoom(fittedZoom());
}

void DrawingDocument::setPictureSize(int width, int height)
{
    pumoliste_.SetWidth(width);
    pumoliste_.SetHeight(height);
    redrawPicture(0, 0, 0);
    drawn(PictureChange {});
}

void DrawingDocument::setColours(TColor vg, TColor hg)
{
    pumoliste_.vg = vg;
    if (hg == pumoliste_.hg)
        return;
    ::setColours(pumoliste_, vg, hg);
    redrawPicture(0, 0, 0);
    drawn(PictureChange {});
}

void DrawingDocument::setGlyphShown(bool shown)
{
    if (shown)
        pumoliste_.zeigen();
    else
        pumoliste_.verstecken();
    redrawPicture(0, 0, 0);
    drawn(PictureChange {});
}

void DrawingDocument::drawFirst(std::size_t count)
{
    // Not the list's picture: the next command repaints it whole.
    drawnWhole_ = false;
    shownCount_ = count;
    deviceUnchanged_ = std::min(deviceUnchanged_, pumoliste_.unchangedCount());
    // On a high-density screen the window paints the device picture: the list's own is drawn
    // only when it is asked for, or when there was no memory for the other.
    listPictureBehind_ = false;
    PictureChange change;
    if (deviceRatio_ == 1) {
        drawing_.redraw(0, 0, 0, {}, count);
    } else {
        drawDevicePicture(count);
        if (deviceDrawn_) {
            listPictureBehind_ = true;
            change = shownPart(device_.changed());
        } else {
            drawing_.redraw(0, 0, 0, {}, count);
        }
    }
    tell([&change](DrawingObserver& o) { o.pictureChanged(change); });
}

PictureChange DrawingDocument::shownPart(const PictureChange& deviceChange) const
{
    if (deviceChange.whole)
        return deviceChange;
    PictureChange change = deviceChange;
    if (change.right <= change.left || change.bottom <= change.top)
        return change;
    // Outwards, and a pixel more each way: at a ratio such as 1.5 the screen may round the
    // rectangle's edges to its pixels differently.
    const auto shown = [this](double v, int size) {
        return static_cast<int>(std::clamp(v, 0.0, static_cast<double>(size)));
    };
    const double r = deviceRatio_;
    change.left = shown(std::floor(deviceChange.left / r) - 1, pumoliste_.Width());
    change.top = shown(std::floor(deviceChange.top / r) - 1, pumoliste_.Height());
    change.right = shown(std::ceil(deviceChange.right / r) + 1, pumoliste_.Width());
    change.bottom = shown(std::ceil(deviceChange.bottom / r) + 1, pumoliste_.Height());
    return change;
}

void DrawingDocument::drawAll()
{
    redrawPicture(0, 0, 0);
    drawn(PictureChange {});
}
