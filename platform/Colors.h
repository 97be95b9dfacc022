#pragma once

#include <cstdint>

// A colour as the drawing code stores it: 0x00BBGGRR, red in the low byte.
using TColor = std::uint32_t;

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clMaroon = 0x000080;
inline constexpr TColor clGreen = 0x008000;
inline constexpr TColor clOlive = 0x008080;
inline constexpr TColor clNavy = 0x800000;
inline constexpr TColor clPurple = 0x800080;
inline constexpr TColor clTeal = 0x808000;
inline constexpr TColor clSilver = 0xC0C0C0;
inline constexpr TColor clGray = 0x808080;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clLime = 0x00FF00;
inline constexpr TColor clYellow = 0x00FFFF;
inline constexpr TColor clBlue = 0xFF0000;
inline constexpr TColor clFuchsia = 0xFF00FF;
inline constexpr TColor clAqua = 0xFFFF00;
inline constexpr TColor clWhite = 0xFFFFFF;

// The colour as Qt (QRgb), SVG and Logo order it: 0xAARRGGBB, red in bits 16 to 23, opaque. The
// top byte of a TColor is no part of the colour shown and is dropped.
// Written as a byte swap, which the compiler makes one instruction: every line drawn converts
// its pen colour.
constexpr std::uint32_t toArgb(TColor c)
{
    return 0xFF000000u | (__builtin_bswap32(c) >> 8);
}

// A colour in 0xAARRGGBB order as a TColor; the alpha is dropped.
constexpr TColor fromArgb(std::uint32_t argb)
{
    return ((argb >> 16) & 0xFFu) | (argb & 0xFF00u) | ((argb & 0xFFu) << 16);
}
