// The kept picture must always show exactly what a full redraw shows: after appending, undoing,
// clearing and any change of view, size, colours or glyph, its picture and turtle are compared
// with a fresh list that holds the same records and is redrawn from its first command.

#include "engine/ListDrawing.h"
#include "commands/Pumoliste_U.h"
#include "engine/Redraw.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <random>
#include <string>

namespace {

bool sameBits(const tvektor& a, const tvektor& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

class KeptPictureSession : public testing::Test
{
protected:
    KeptPictureSession() { setUpPicture(liste, 120, 90, clBlack, clWhite); }

    // Small spacing and few checkpoints, so that thinning them out is exercised too; every
    // picture is worth keeping, however short the drawing.
    static ReplayEngine::Settings keepingMuch()
    {
        ReplayEngine::Settings settings;
        settings.keeping.firstSpacing = 16;
        settings.keeping.mostCheckpoints = 3;
        settings.keeping.pixelsPerCommand = 0;
        return settings;
    }

    tbefehl randomRecord()
    {
        // Short steps, so that the drawing stays on the picture and every comparison sees lines.
        static constexpr std::array<double, 9> kValues = { 3, 5, -4, 90, 120, 7.5, 33, -144, 0 };
        static constexpr std::array<TColor, 4> kColours = { clRed, clBlue, clGreen, clBlack };
        tbefehl b {};
        b.befehl = static_cast<std::uint8_t>(pick(10)); // 0 and 9 run nothing
        b.wert = kValues[pick(kValues.size())];
        b.farbe = kColours[pick(kColours.size())];
        b.stift = pick(5) != 0;
        return b;
    }

    std::size_t pick(std::size_t n)
    {
        return std::uniform_int_distribution<std::size_t>(0, n - 1)(random);
    }

    // The window's redraw after "Ausführen" and "Rückgängig".
    void redrawEdited() { drawing.redraw(0, 0, 0); }
    // Its redraw after a change of view, colours, glyph or size.
    void redrawFully(double dx, double dy, double dz) { drawing.redraw(dx, dy, dz); }

    void expectSameAsFullRedraw(const std::string& step)
    {
        SCOPED_TRACE(step);
        tpumoliste fresh;
        setUpPicture(fresh, liste.Width(), liste.Height(), liste.vg, liste.hg);
        fresh.sichtbar = liste.sichtbar;
        fresh.zoom = liste.zoom;
        liste.records().forEachBlock([&fresh](const tbefehl* records, std::size_t n) {
            for (std::size_t i = 0; i < n; ++i)
                fresh.anfuegen(records[i]);
        });
        tpumo freshView = view;
        redraw(freshView, fresh, 0, 0, 0);

        const std::size_t size = static_cast<std::size_t>(liste.Width()) * liste.Height();
        ASSERT_EQ(std::memcmp(liste.Bits(), fresh.Bits(), size * sizeof(std::uint32_t)), 0);
        EXPECT_TRUE(sameBits(liste.richtung, fresh.richtung));
        EXPECT_TRUE(sameBits(liste.links, fresh.links));
        EXPECT_TRUE(sameBits(liste.oben, fresh.oben));
        EXPECT_TRUE(sameBits(liste.pos, fresh.pos));
        EXPECT_EQ(liste.Canvas().PenPos().x, fresh.Canvas().PenPos().x);
        EXPECT_EQ(liste.Canvas().PenPos().y, fresh.Canvas().PenPos().y);
        if (liste.belegt()) {
            // An empty list leaves the pen as it was before, which differs between the two.
            EXPECT_EQ(liste.Canvas().Pen.Color, fresh.Canvas().Pen.Color);
            EXPECT_EQ(liste.stift_ab, fresh.stift_ab);
        }
    }

    std::mt19937 random { 1414 };
    tpumo view;
    tpumoliste liste;
    ListDrawing drawing { view, liste, keepingMuch() };
};

TEST_F(KeptPictureSession, ShowsWhatAFullRedrawShowsAfterEveryStep)
{
    redrawFully(0, 0, 0);
    for (int step = 0; step < 600; ++step) {
        const std::size_t action = pick(100);
        std::string name;
        if (action < 55) {
            name = "append";
            liste.anfuegen(randomRecord());
            redrawEdited();
        } else if (action < 75) {
            name = "undo";
            tbefehl b {};
            liste.entnehmen(b);
            redrawEdited();
        } else if (action < 82) {
            name = "open (many appended)";
            const std::size_t n = 20 + pick(80);
            for (std::size_t i = 0; i < n; ++i)
                liste.anfuegen(randomRecord());
            redrawEdited();
        } else if (action < 86) {
            name = "undo many";
            for (std::size_t i = pick(60); i > 0; --i) {
                tbefehl b {};
                liste.entnehmen(b);
            }
            redrawEdited();
        } else if (action < 90) {
            name = "view";
            redrawFully(static_cast<double>(pick(7)) * 15, 0, static_cast<double>(pick(3)) * 10);
        } else if (action < 93) {
            name = "background";
            setColours(liste, liste.vg, pick(2) == 0 ? clYellow : clWhite);
            redrawFully(0, 0, 0);
        } else if (action < 95) {
            name = "glyph";
            liste.sichtbar = !liste.sichtbar;
            redrawFully(0, 0, 0);
        } else if (action < 97) {
            name = "size";
            liste.SetSize(100 + static_cast<int>(pick(40)), 80 + static_cast<int>(pick(30)));
            redrawFully(0, 0, 0);
        } else if (action < 98) {
            name = "clear all";
            liste.loeschen();
            redrawFully(0, 0, 0);
        } else if (action < 99) {
            name = "nothing changed";
            redrawEdited();
        } else {
            // A new zoom must not be served from a picture kept at the old one.
            static constexpr std::array<ViewZoom, 4> kZooms
                = { ViewZoom { 1, 0, 0 }, ViewZoom { 2, 5, -3 }, ViewZoom { 0.5, 0, 0 },
                    ViewZoom { 1, 0.5, 0 } };
            name = "zoom";
            liste.zoom = kZooms[pick(kZooms.size())];
            redrawEdited();
        }
        expectSameAsFullRedraw("step " + std::to_string(step) + ": " + name + ", "
                               + std::to_string(liste.count()) + " commands");
        if (HasFailure())
            return;
    }
}

// Appending without any redraw in between, then one redraw: all new commands are drawn.
TEST_F(KeptPictureSession, DrawsEveryCommandAppendedSinceTheLastRedraw)
{
    for (int i = 0; i < 5; ++i)
        liste.anfuegen(randomRecord());
    redrawEdited();
    for (int i = 0; i < 300; ++i)
        liste.anfuegen(randomRecord());
    redrawEdited();
    expectSameAsFullRedraw("300 appended at once");
    for (int i = 0; i < 290; ++i) {
        tbefehl b {};
        liste.entnehmen(b);
    }
    liste.anfuegen(randomRecord());
    redrawEdited();
    expectSameAsFullRedraw("290 taken off, one appended");
}

} // namespace
