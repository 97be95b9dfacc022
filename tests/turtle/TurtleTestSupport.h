#pragma once

#include "turtle/Pumo_U.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

// A turtle on the picture size the window starts with, cleared, so the drawing position is the
// picture's centre.
inline void prepareTurtle(tpumo& t, int width = 378, int height = 436)
{
    t.SetSize(width, height);
    t.farben(clBlack, clWhite, clRed);
    t.clearscreen();
}

inline void expectVector(const tvektor& actual, const tvektor& expected)
{
    constexpr double eps = 1e-9;
    EXPECT_NEAR(actual.x, expected.x, eps);
    EXPECT_NEAR(actual.y, expected.y, eps);
    EXPECT_NEAR(actual.z, expected.z, eps);
}

// The coordinates of every pixel that is not white.
inline std::vector<TPoint> inkedPixels(const TBitmap& b)
{
    std::vector<TPoint> result;
    for (int y = 0; y < b.Height(); ++y) {
        for (int x = 0; x < b.Width(); ++x) {
            if (b.Canvas().Pixel(x, y) != clWhite) {
                result.push_back({ x, y });
            }
        }
    }
    return result;
}

// True when the pixels from a to b along a horizontal or vertical run all have colour c.
inline bool straightRunHas(const TBitmap& bmp, TPoint a, TPoint b, TColor c)
{
    const int dx = (b.x > a.x) - (b.x < a.x);
    const int dy = (b.y > a.y) - (b.y < a.y);
    for (TPoint p = a;; p = { p.x + dx, p.y + dy }) {
        if (bmp.Canvas().Pixel(p.x, p.y) != c) {
            return false;
        }
        if (p.x == b.x && p.y == b.y) {
            return true;
        }
    }
}
