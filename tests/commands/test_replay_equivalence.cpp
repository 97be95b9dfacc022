// The replay of the list against the plainest possible replay: every command handed out by
// ausgeben, every turn computed afresh with std::cos and std::sin. Both must give the same pixels
// and the same turtle, bit for bit, also for long drawings that leave the picture.

#include "commands/Pumoliste_U.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <random>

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

TEST(ReplayEquivalence, HundredThousandCommandsGiveTheSamePixelsAsAPlainReplay)
{
    constexpr double kAngles[] = { 30, 45, 60, 72, 90, 120, 144, 10, 0.5, 359.25 };
    std::mt19937 random(4711);
    tpumoliste fast;
    fast.SetSize(378, 436);
    fast.hg = clSilver;
    for (int i = 0; i < 100'000; ++i) {
        tbefehl b {};
        b.befehl = static_cast<std::uint8_t>(random() % 10); // 0 and 9 do nothing
        b.wert = b.befehl <= 2 ? static_cast<double>(random() % 400) - 100
                               : kAngles[random() % std::size(kAngles)];
        b.farbe = static_cast<TColor>(random() & 0xFFFFFF);
        b.stift = random() % 10 != 0;
        fast.anfuegen(b);
    }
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
}

} // namespace
