// The kept picture must always show exactly what a full redraw shows: after appending, undoing,
// clearing and any change of view, size, colours or glyph, its picture and turtle are compared
// with a fresh list that holds the same records and is redrawn from its first command.

#include "commands/Pumoliste_U.h"
#include "engine/KeptPicture.h"
#include "engine/ListDrawing.h"
#include "engine/Redraw.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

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

// Which kept picture a replay starts from after the latest pictures were kept and the list or
// the view changed: each picture is marked by its first pixel, so a wrong or stale one shows.
TEST(KeptPictureEntries, TheNearestPictureStillTrueIsServed)
{
    struct Case
    {
        const char* name;
        std::size_t budgetPictures;
        std::function<void(KeptPicture&, const std::function<void(std::size_t)>&)> steps;
        bool otherView; // asked under another view than kept
        std::size_t last;
        std::optional<std::size_t> expected; // the index served, none for the cleared picture
    };
    const Case cases[] = {
        { "undo of an append finds the picture before it", 8,
          [](KeptPicture&, const auto& keep) {
              keep(10);
              keep(11);
          },
          false, 10, 10 },
        { "appending again after the undo", 8,
          [](KeptPicture& kept, const auto& keep) {
              keep(10);
              keep(11);
              kept.forgetFrom(10);
          },
          false, 11, 10 },
        { "the latest is nearer", 8,
          [](KeptPicture&, const auto& keep) {
              keep(10);
              keep(11);
          },
          false, 12, 11 },
        { "a record changed before both forgets both", 8,
          [](KeptPicture& kept, const auto& keep) {
              keep(10);
              keep(11);
              kept.forgetFrom(9);
          },
          false, 11, std::nullopt },
        { "a shorter replay since keeps the one before", 8,
          [](KeptPicture&, const auto& keep) {
              keep(10);
              keep(11);
              keep(5);
          },
          false, 10, 10 },
        { "another view finds none", 8,
          [](KeptPicture&, const auto& keep) {
              keep(10);
              keep(11);
          },
          true, 10, std::nullopt },
        { "room for one picture keeps none before the latest", 1,
          [](KeptPicture&, const auto& keep) {
              keep(10);
              keep(11);
          },
          false, 10, std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tpumo view;
        tpumoliste liste;
        setUpPicture(liste, 40, 30, clBlack, clWhite);
        KeepLimits limits;
        limits.budgetBytes = c.budgetPictures * 40 * 30 * 4;
        limits.firstSpacing = 1024;
        limits.pixelsPerCommand = 0;
        KeptPicture kept(limits);
        const KeptPicture::Key key = KeptPicture::keyOf(view, liste, liste.hg);
        kept.startOver(key);
        const auto marker = [](std::size_t index) { return 0x00100000u + index; };
        const auto keep = [&](std::size_t index) {
            liste.Canvas().Bits()[0] = marker(index);
            kept.keepLatest(liste, index, 0);
        };
        c.steps(kept, keep);
        tpumo turned = view;
        turned.zrotieren(30);
        const KeptPicture::Checkpoint* from = kept.startingPoint(
            c.otherView ? KeptPicture::keyOf(turned, liste, liste.hg) : key, c.last);
        if (!c.expected) {
            EXPECT_EQ(from, nullptr);
            continue;
        }
        ASSERT_NE(from, nullptr);
        EXPECT_EQ(from->index, *c.expected);
        ASSERT_FALSE(from->pixels.empty());
        EXPECT_EQ(from->pixels[0], marker(*c.expected));
        EXPECT_LE(kept.bytes(), limits.budgetBytes);
    }
}

// A replay of one command from the latest or the previous picture tells what it drew, and only
// what a buffer may lack is copied into it: the kept picture is still the whole canvas.
TEST(KeptPictureEntries, BuffersCopiedInPartAreWhole)
{
    tpumo view;
    tpumoliste liste;
    setUpPicture(liste, 40, 30, clBlack, clWhite);
    KeepLimits limits;
    limits.firstSpacing = 1024;
    limits.pixelsPerCommand = 0;
    KeptPicture kept(limits);
    const KeptPicture::Key key = KeptPicture::keyOf(view, liste, liste.hg);
    std::uint32_t* canvas = liste.Canvas().Bits();
    const std::size_t n = 40 * 30;
    const auto at = [](int x, int y) { return static_cast<std::size_t>(y) * 40 + x; };
    const auto expectKept = [&](std::size_t index, const std::uint32_t* picture, const char* step) {
        SCOPED_TRACE(step);
        const KeptPicture::Checkpoint* c = kept.startingPoint(key, index);
        ASSERT_NE(c, nullptr);
        ASSERT_EQ(c->index, index);
        ASSERT_EQ(c->pixels.size(), n);
        EXPECT_EQ(std::memcmp(c->pixels.data(), picture, n * sizeof(std::uint32_t)), 0);
    };
    const auto expectKeptAsCanvas
        = [&](std::size_t index, const char* step) { expectKept(index, canvas, step); };
    // Draws one "command" at (x, y) on the picture of the nearest kept state before index.
    const auto drawOne = [&](std::size_t index, int x, int y, std::uint32_t colour) {
        const KeptPicture::Checkpoint* from = kept.startingPoint(key, index - 1);
        ASSERT_NE(from, nullptr);
        ASSERT_EQ(from->index, index - 1);
        kept.resumeFrom(*from);
        KeptPicture::restore(liste, *from);
        canvas[at(x, y)] = colour;
        const TRect drawn { x, y, x + 1, y + 1 };
        kept.keepLatest(liste, index, 0, &drawn);
    };

    kept.startOver(key);
    std::fill(canvas, canvas + n, 0x00AAAAAAu);
    kept.keepLatest(liste, 10, 0);
    drawOne(11, 5, 5, 0x00BBBBBBu);
    expectKeptAsCanvas(11, "appended once");
    drawOne(12, 20, 20, 0x00CCCCCCu);
    // The buffer of picture 10 took picture 12: the pixel of 11 came along.
    expectKeptAsCanvas(12, "appended twice");
    kept.forgetFrom(11);
    drawOne(12, 30, 10, 0x00DDDDDDu);
    // The old 12's buffer took the new 12: the old 12's pixel went.
    expectKeptAsCanvas(12, "undone and appended otherwise");
    EXPECT_EQ(canvas[at(20, 20)], 0x00AAAAAAu);
    const std::vector<std::uint32_t> picture12(canvas, canvas + n);
    drawOne(13, 0, 29, 0x00EEEEEEu);
    expectKeptAsCanvas(13, "appended after that");
    kept.forgetFrom(12);
    expectKept(12, picture12.data(), "undone");
}

} // namespace
