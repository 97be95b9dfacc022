#pragma once

#include "platform/Bitmap.h"

#include <string>
#include <vector>

// Pictures written as rows of letters, so a test can state a whole expected picture at once.
// '.' white, 'K' black, 'R' red, 'G' lime, 'B' blue, 'Y' yellow; '?' marks any other colour.
namespace pixelart {

struct Letter
{
    char letter;
    TColor color;
};

inline constexpr Letter letters[] = {
    { '.', clWhite }, { 'K', clBlack }, { 'R', clRed },
    { 'G', clLime },  { 'B', clBlue },  { 'Y', clYellow },
};

inline TColor colorOf(char letter)
{
    for (const Letter& l : letters)
        if (l.letter == letter)
            return l.color;
    return clWhite;
}

inline char letterOf(TColor color)
{
    for (const Letter& l : letters)
        if (l.color == color)
            return l.letter;
    return '?';
}

// A bitmap showing the rows; every row must be as long as the first.
inline void paint(TBitmap& bitmap, const std::vector<std::string>& rows)
{
    const int height = static_cast<int>(rows.size());
    const int width = rows.empty() ? 0 : static_cast<int>(rows.front().size());
    bitmap.SetSize(width, height);
    std::uint32_t* bits = bitmap.Canvas().Bits();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bits[y * width + x] = TCanvas::toPixel(colorOf(rows[y][x]));
}

inline std::vector<std::string> rowsOf(const TBitmap& bitmap)
{
    std::vector<std::string> rows;
    for (int y = 0; y < bitmap.Height(); ++y) {
        std::string row;
        for (int x = 0; x < bitmap.Width(); ++x)
            row += letterOf(bitmap.Canvas().Pixel(x, y));
        rows.push_back(row);
    }
    return rows;
}

} // namespace pixelart
