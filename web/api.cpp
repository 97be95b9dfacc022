// The page's way into the core: plain C functions over one DrawingDocument, the window's own,
// called from app.js.
// Strings handed out stay valid until the next call of the same function.

#include "commands/ColourNames.h"
#include "commands/CommandSet.h"
#include "commands/EInOutError.h"
#include "commands/ErrorMessages.h"
#include "commands/FileNaming.h"
#include "commands/NumberFormat.h"
#include "commands/RecordEncoding.h"
#include "commands/RecordImage.h"
#include "commands/TableRow.h"
#include "document/DrawingDocument.h"
#include "document/ZoomSteps.h"
#include "writers/DrawPicture.h"
#include "writers/LogoWriter.h"
#include "writers/ObjWriter.h"
#include "writers/SvgWriter.h"

#include <emscripten/emscripten.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <exception>
#include <limits>
#include <new>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The page is German: values are shown and typed with a decimal comma.
constexpr char kDecimalSeparator = ',';

// The part of the picture that changed since the canvas last took it: the canvas takes only
// that part, which after one command more or less is a few lines' rectangle.
class UnshownPart : public DrawingObserver
{
public:
    void pictureChanged(const PictureChange& change) override
    {
        if (!pending_ || change.whole) {
            part_ = change;
        } else if (!part_.whole) {
            part_.left = std::min(part_.left, change.left);
            part_.top = std::min(part_.top, change.top);
            part_.right = std::max(part_.right, change.right);
            part_.bottom = std::max(part_.bottom, change.bottom);
        }
        pending_ = true;
    }
    // What changed as [left, top, right, bottom) within a picture of width x height, or all of
    // it; nothing is pending afterwards.
    std::array<int, 4> take(int width, int height, bool all)
    {
        std::array<int, 4> r { 0, 0, 0, 0 };
        if (all || (pending_ && part_.whole))
            r = { 0, 0, width, height };
        else if (pending_)
            r = { std::clamp(part_.left, 0, width), std::clamp(part_.top, 0, height),
                  std::clamp(part_.right, 0, width), std::clamp(part_.bottom, 0, height) };
        pending_ = false;
        return r;
    }

private:
    bool pending_ = true;
    PictureChange part_;
};

struct Page
{
    Page() { document.subscribe(unshown); }
    DrawingDocument document;
    UnshownPart unshown;
};

Page& page()
{
    static Page instance;
    return instance;
}

DrawingDocument& drawing()
{
    return page().document;
}

std::string& fault()
{
    static std::string text;
    return text;
}

// The text of a fault as the window's error box shows it: a "." is added after a letter or
// digit.
void keepFault(const char* what)
{
    fault() = what;
    if (!fault().empty() && fault().back() > '.') {
        fault() += '.';
    }
}

// Runs a command; a fault of a file or of memory becomes -1 with its text kept for zoz_fault.
template<class Call> std::int32_t guarded(Call call)
{
    try {
        return call();
    } catch (const std::bad_alloc&) {
        keepFault("Zu wenig Arbeitsspeicher");
    } catch (const std::exception& e) {
        keepFault(e.what());
    }
    return -1;
}

TColor gridColour(int index)
{
    return index >= 0 && index < static_cast<int>(kGridColours.size())
        ? kGridColours[static_cast<std::size_t>(index)]
        : clBlack;
}

// A count or row number from the page, where any number may arrive: none below 0, and none
// beyond what a size holds.
std::size_t sizeFrom(double n)
{
    constexpr auto kLargest = std::numeric_limits<std::size_t>::max();
    if (!(n > 0))
        return 0;
    if (n >= static_cast<double>(kLargest))
        return kLargest;
    return static_cast<std::size_t>(n);
}

const char* kept(std::string& slot, std::string text)
{
    slot = std::move(text);
    return slot.c_str();
}

// The picture settings of the page's view now: its axes, zoom, background and glyph.
PictureSettings currentSettings()
{
    const DrawingDocument& d = drawing();
    const View view = d.shownView();
    PictureSettings settings;
    settings.width = d.list().Width();
    settings.height = d.list().Height();
    settings.view = view.axes;
    settings.zoom = view.zoom;
    settings.background = d.list().hg;
    settings.glyph = d.list().sichtbar;
    return settings;
}

// The list's records, handed out block by block as a file's would be.
RecordSource records()
{
    return [](const RecordSink& take) { drawing().list().records().forEachBlock(take); };
}

std::string& material()
{
    static std::string text;
    return text;
}

} // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE void zoz_start(int width, int height)
{
    drawing().start(width, height, gridColour(0), gridColour(15));
}

EMSCRIPTEN_KEEPALIVE const char* zoz_fault()
{
    return fault().c_str();
}

// The page's fixed texts that are no error of the window's: the information box, the fault of
// the clipboard, why the printable solid is not made here.
EMSCRIPTEN_KEEPALIVE const char* zoz_text(const char* key)
{
    const std::string_view k = key;
    if (k == "info")
        return "Zozazurozi – dreidimensionale Turtle-Grafik zum Lernen";
    if (k == "clipboard")
        return "Zwischenablage kann nicht geöffnet werden.";
    if (k == "solid")
        return "Das druckbare Modell (STL, 3MF) braucht die Bibliothek OpenVDB, die es im Browser "
               "nicht gibt. Es entsteht im Programm Zozazurozi auf dem Rechner oder mit "
               "pmo-render; "
               "hier lässt sich die Zeichnung als OBJ-Modell speichern.";
    return "";
}

EMSCRIPTEN_KEEPALIVE const char* zoz_message(int code)
{
    static std::string text;
    return kept(text, std::string(errorMessage(code)));
}

EMSCRIPTEN_KEEPALIVE std::int32_t zoz_append(int code, const char* text, int colourIndex, int pen)
{
    return guarded([&] {
        return drawing().append(code, text, kDecimalSeparator, gridColour(colourIndex), pen != 0);
    });
}

EMSCRIPTEN_KEEPALIVE void zoz_undo()
{
    drawing().undo();
}

EMSCRIPTEN_KEEPALIVE void zoz_clear()
{
    drawing().clear();
}

EMSCRIPTEN_KEEPALIVE std::int32_t zoz_open(const char* path)
{
    return guarded([&] { return drawing().open(path); });
}

EMSCRIPTEN_KEEPALIVE std::int32_t zoz_restore(const char* path)
{
    return guarded([&] { return drawing().restoreFrom(path); });
}

EMSCRIPTEN_KEEPALIVE std::int32_t zoz_save(const char* chosen, const char* folder)
{
    return guarded([&] { return drawing().save(fileNameFromChoice(chosen, folder), folder); });
}

EMSCRIPTEN_KEEPALIVE const char* zoz_file_name()
{
    return drawing().list().dateiname.c_str();
}

// The name under which a picture or model is offered for download: the typed name cut as
// "Speichern" cuts it; empty when saving would refuse it.
EMSCRIPTEN_KEEPALIVE const char* zoz_cut_name(const char* typed)
{
    static std::string text;
    const std::string folder = "/d";
    const std::string r = fileNameFromChoice(folder + "/" + typed, folder);
    return kept(text, isRefusedFileName(r, folder) ? std::string() : r.substr(1));
}

EMSCRIPTEN_KEEPALIVE void zoz_turn_to(int axis, double position)
{
    if (axis >= 0 && axis <= 2 && std::isfinite(position))
        drawing().turnTo(axis, position);
}

EMSCRIPTEN_KEEPALIVE void zoz_reset_view()
{
    drawing().resetView();
}

// "Vergrößern" (direction > 0), "Verkleinern" (< 0) by one step, "Originalgröße" (0).
EMSCRIPTEN_KEEPALIVE void zoz_zoom(int direction)
{
    if (direction == 0)
        drawing().setZoom(ViewZoom {});
    else
        drawing().zoomBy(direction > 0 ? zoomsteps::kStep : 1 / zoomsteps::kStep);
}

// The scale times factor about the picture point (column, row), which stays where it is (the
// wheel).
EMSCRIPTEN_KEEPALIVE void zoz_zoom_at(double factor, double column, double row)
{
    if (factor > 0 && std::isfinite(factor) && std::isfinite(column) && std::isfinite(row))
        drawing().zoomAt(factor, column, row);
}

// "Einpassen": every line in view, as large as fits.
EMSCRIPTEN_KEEPALIVE std::int32_t zoz_fit()
{
    return guarded([] {
        drawing().fit();
        return 0;
    });
}

EMSCRIPTEN_KEEPALIVE void zoz_pan(double dx, double dy)
{
    if (std::isfinite(dx) && std::isfinite(dy))
        drawing().moveBy(dx, dy);
}

// A picture too large for the memory keeps the one before, and says so.
EMSCRIPTEN_KEEPALIVE std::int32_t zoz_resize(int width, int height)
{
    return guarded([&] {
        drawing().setPictureSize(width, height);
        return 0;
    });
}

EMSCRIPTEN_KEEPALIVE void zoz_set_colours(int foreground, int background)
{
    drawing().setColours(gridColour(foreground), gridColour(background));
}

EMSCRIPTEN_KEEPALIVE void zoz_set_glyph(int shown)
{
    drawing().setGlyphShown(shown != 0);
}

EMSCRIPTEN_KEEPALIVE void zoz_redraw_first(double count)
{
    drawing().drawFirst(sizeFrom(count));
}

EMSCRIPTEN_KEEPALIVE void zoz_redraw()
{
    drawing().drawAll();
}

EMSCRIPTEN_KEEPALIVE double zoz_count()
{
    return static_cast<double>(drawing().list().count());
}

// Row r (from 1) of the command table as its four cells joined by tabs.
EMSCRIPTEN_KEEPALIVE const char* zoz_row(double r)
{
    static std::string text;
    const tpumoliste& list = drawing().list();
    const std::size_t row = sizeFrom(r);
    if (row < 1 || row > list.count()) {
        return kept(text, rowNumberText(row < 1 ? 1 : row) + "\t\t\t");
    }
    const TableRow t = tableRow(row, list.record(row - 1), kDecimalSeparator);
    return kept(text, t.nummer + "\t" + t.befehl + "\t" + t.farbe + "\t" + t.stift);
}

EMSCRIPTEN_KEEPALIVE const char* zoz_command_name(int code)
{
    static std::string text;
    const CommandInfo* info
        = code >= 1 && code <= 8 ? commandInfo(static_cast<std::uint8_t>(code)) : nullptr;
    return kept(text, info ? std::string(info->name) : std::string());
}

EMSCRIPTEN_KEEPALIVE const char* zoz_start_text(int code)
{
    static std::string text;
    const CommandInfo* info
        = code >= 1 && code <= 8 ? commandInfo(static_cast<std::uint8_t>(code)) : nullptr;
    return kept(text, info ? formatNumber(info->startValue, kDecimalSeparator) : std::string());
}

EMSCRIPTEN_KEEPALIVE const char* zoz_colour_name(int index)
{
    static std::string text;
    return kept(text, colourName(gridColour(index)));
}

// The grid colour as the page shows it: 0xRRGGBB.
EMSCRIPTEN_KEEPALIVE std::uint32_t zoz_grid_rgb(int index)
{
    const TColor c = gridColour(index);
    return ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}

EMSCRIPTEN_KEEPALIVE int zoz_width()
{
    return drawing().list().Width();
}

EMSCRIPTEN_KEEPALIVE int zoz_height()
{
    return drawing().list().Height();
}

// The picture as the canvas takes it: R, G, B, A bytes, row by row, kept for zoz_rgba.
std::vector<std::uint8_t>& rgbaBytes()
{
    static std::vector<std::uint8_t> bytes;
    return bytes;
}

// Brings the part of zoz_rgba's picture that changed since the last call (all of it with all
// != 0) up to date and returns that part as left, top, right and bottom, which are equal when
// nothing changed.
EMSCRIPTEN_KEEPALIVE const std::int32_t* zoz_take_picture(int all)
{
    static std::array<std::int32_t, 4> part;
    const TCanvas& canvas = drawing().list().Canvas();
    const int w = drawing().list().Width();
    const int h = drawing().list().Height();
    std::vector<std::uint8_t>& bytes = rgbaBytes();
    const std::size_t size = static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4;
    const bool resized = bytes.size() != size;
    bytes.resize(size);
    part = page().unshown.take(w, h, all != 0 || resized);
    const std::uint32_t* pixels = canvas.Bits();
    for (int y = part[1]; y < part[3]; ++y) {
        const std::size_t row = static_cast<std::size_t>(y) * static_cast<std::size_t>(w);
        for (std::size_t i = row + static_cast<std::size_t>(part[0]),
                         end = row + static_cast<std::size_t>(part[2]);
             i < end; ++i) {
            const std::uint32_t p = pixels[i]; // 0xFFRRGGBB
            bytes[4 * i] = static_cast<std::uint8_t>(p >> 16);
            bytes[4 * i + 1] = static_cast<std::uint8_t>(p >> 8);
            bytes[4 * i + 2] = static_cast<std::uint8_t>(p);
            bytes[4 * i + 3] = 0xFF;
        }
    }
    return part.data();
}

EMSCRIPTEN_KEEPALIVE const std::uint8_t* zoz_rgba()
{
    return rgbaBytes().data();
}

// The list as a command file's bytes, for the browser's storage.
EMSCRIPTEN_KEEPALIVE const std::uint8_t* zoz_encode()
{
    static std::vector<std::uint8_t> bytes;
    const tpumoliste& list = drawing().list();
    bytes.assign(list.count() * kRecordSize, 0);
    for (std::size_t i = 0; i < list.count(); ++i) {
        encodeRecord(list.record(i), bytes.data() + i * kRecordSize);
    }
    return bytes.data();
}

EMSCRIPTEN_KEEPALIVE const char* zoz_svg()
{
    static std::string text;
    std::ostringstream out;
    const PictureSettings settings = currentSettings();
    SvgWriter svg(out, settings.width, settings.height, settings.background);
    tpumoliste picture;
    drawStreamedPicture(picture, settings, records(), { &svg, nullptr }, PictureUse::observersOnly);
    svg.finish();
    return kept(text, out.str());
}

EMSCRIPTEN_KEEPALIVE const char* zoz_logo()
{
    static std::string text;
    std::ostringstream out;
    writeLogo(out, drawing().list().records());
    return kept(text, out.str());
}

EMSCRIPTEN_KEEPALIVE const char* zoz_obj(const char* materialFile)
{
    static std::string text;
    std::ostringstream out;
    ObjWriter obj(out, materialFile);
    tpumoliste picture;
    drawStreamedPicture(picture, currentSettings(), records(), { nullptr, &obj },
                        PictureUse::observersOnly);
    std::ostringstream mtl;
    writeMtl(mtl, obj.colours());
    material() = mtl.str();
    return kept(text, out.str());
}

// The material file of the latest zoz_obj.
EMSCRIPTEN_KEEPALIVE const char* zoz_mtl()
{
    return material().c_str();
}

} // extern "C"
