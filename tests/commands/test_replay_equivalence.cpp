// The replay of the list against the plainest possible replay: every command handed out by
// ausgeben, every turn computed afresh with std::cos and std::sin. Both must give the same pixels
// and the same turtle, bit for bit, also for long drawings that leave the picture.

#include "commands/Pumoliste_U.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <random>
#include <vector>

namespace {

// Turns a onto b by w degrees without any caching, as the formulas say.
void turnPlainly(tvektor& a, tvektor& b, double w)
{
    const double r = w * std::numbers::pi / 180;
    const double c = std::cos(r);
    const double s = std::sin(r);
    const tvektor oldA = a;
    const tvektor oldB = b;
    a = { c * oldA.x + s * oldB.x, c * oldA.y + s * oldB.y, c * oldA.z + s * oldB.z };
    b = { -s * oldA.x + c * oldB.x, -s * oldA.y + c * oldB.y, -s * oldA.z + c * oldB.z };
}

void replayPlainly(tpumoliste& liste)
{
    if (!liste.belegt()) {
        return;
    }
    liste.startsetzen();
    tbefehl b {};
    do {
        liste.ausgeben(b);
        liste.farben(b.farbe, liste.hg, tpumoliste::inversfarbe(liste.hg));
        liste.stift_ab = b.stift;
        switch (b.befehl) {
        case 1:
            liste.vw(b.wert);
            break;
        case 2:
            liste.vw(-b.wert);
            break;
        case 3:
            turnPlainly(liste.richtung, liste.links, -b.wert);
            break;
        case 4:
            turnPlainly(liste.richtung, liste.links, b.wert);
            break;
        case 5:
            turnPlainly(liste.oben, liste.richtung, b.wert);
            break;
        case 6:
            turnPlainly(liste.oben, liste.richtung, -b.wert);
            break;
        case 7:
            turnPlainly(liste.links, liste.oben, b.wert);
            break;
        case 8:
            turnPlainly(liste.links, liste.oben, -b.wert);
            break;
        default:
            break;
        }
    } while (!liste.startpos());
}

void expectSameBits(const tvektor& a, const tvektor& b)
{
    EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0);
}

// Random commands, including codes that do nothing.
void addRandom(tpumoliste& liste, std::mt19937& random, int n)
{
    constexpr double kAngles[] = { 30, 45, 60, 72, 90, 120, 144, 10, 0.5, 359.25, 1e300 };
    for (int i = 0; i < n; ++i) {
        tbefehl b {};
        b.befehl = static_cast<std::uint8_t>(random() % 10); // 0 and 9 do nothing
        b.wert = b.befehl <= 2 ? static_cast<double>(random() % 400) - 100
                               : kAngles[random() % std::size(kAngles)];
        b.farbe = static_cast<TColor>(random() & 0xFFFFFF);
        b.stift = random() % 10 != 0;
        liste.anfuegen(b);
    }
}

// A figure drawn over and over: sides and corners in a fixed order, now and then a roll.
void addFigures(tpumoliste& liste, int n)
{
    for (int i = 0; i < n; ++i) {
        const bool roll = i % 23 == 22;
        liste.anfuegen({ static_cast<std::uint8_t>(roll             ? 7
                                                       : i % 2 == 0 ? 1
                                                                    : 4),
                         roll             ? 10.0
                             : i % 2 == 0 ? 35.0
                                          : 72.0,
                         clNavy, i % 50 != 49 });
    }
}

struct EquivalenceCase
{
    const char* name;
    void (*fill)(tpumoliste& liste, std::mt19937& random);
};

// The replay runs a piece of records with or without branches, as suits it; a drawing that
// changes its kind midway crosses from one to the other.
const EquivalenceCase kEquivalenceCases[] = {
    { "random", [](tpumoliste& l, std::mt19937& r) { addRandom(l, r, 100'000); } },
    { "figures", [](tpumoliste& l, std::mt19937&) { addFigures(l, 100'000); } },
    { "alternating",
      [](tpumoliste& l, std::mt19937& r) {
          for (int i = 0; i < 40; ++i) {
              addFigures(l, 700 + i);
              addRandom(l, r, 900 - i);
          }
      } },
};

TEST(ReplayEquivalence, HundredThousandCommandsGiveTheSamePixelsAsAPlainReplay)
{
    for (const EquivalenceCase& c : kEquivalenceCases) {
        SCOPED_TRACE(c.name);
        std::mt19937 random(4711);
        tpumoliste fast;
        fast.SetSize(378, 436);
        fast.hg = clSilver;
        c.fill(fast, random);
        tpumoliste plain = fast;

        tpumo view;
        view.xrotieren(30);
        view.yrotieren(20);
        view.zrotieren(10);
        for (tpumoliste* liste : { &fast, &plain }) {
            liste->farben(clBlack, liste->hg, tpumoliste::inversfarbe(liste->hg));
            liste->clearscreen();
            liste->aufkurs(view);
        }
        fast.bildzeichnen();
        replayPlainly(plain);

        ASSERT_EQ(fast.Width(), plain.Width());
        ASSERT_EQ(fast.Height(), plain.Height());
        const std::size_t words = static_cast<std::size_t>(fast.Width()) * fast.Height();
        EXPECT_EQ(std::memcmp(fast.Bits(), plain.Bits(), words * 4), 0);
        expectSameBits(fast.richtung, plain.richtung);
        expectSameBits(fast.links, plain.links);
        expectSameBits(fast.oben, plain.oben);
        expectSameBits(fast.pos, plain.pos);
        EXPECT_EQ(fast.Canvas().Pen.Color, plain.Canvas().Pen.Color);
        EXPECT_EQ(fast.stift_ab, plain.stift_ab);
        EXPECT_TRUE(fast.startpos());

        // Again, with the turns taken from the tape the first replay kept.
        const std::vector<std::uint32_t> first(fast.Bits(), fast.Bits() + words);
        fast.clearscreen();
        fast.aufkurs(view);
        fast.bildzeichnen();
        EXPECT_EQ(std::memcmp(fast.Bits(), first.data(), words * 4), 0);
        expectSameBits(fast.pos, plain.pos);
    }
}

} // namespace
