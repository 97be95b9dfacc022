#pragma once

#include "platform/Canvas.h"
#include "platform/Colors.h"

#include <cstdint>

// An off-screen picture with one canvas. A new bitmap is 0 x 0 with a black pen, a white solid
// brush, copy mode SRCCOPY and the drawing position (0, 0).
class TBitmap
{
public:
    int Width() const { return canvas_.Width(); }
    int Height() const { return canvas_.Height(); }
    void SetWidth(int w) { canvas_.Resize(w, canvas_.Height()); }
    void SetHeight(int h) { canvas_.Resize(canvas_.Width(), h); }
    void SetSize(int w, int h) { canvas_.Resize(w, h); }

    TCanvas& Canvas() { return canvas_; }
    const TCanvas& Canvas() const { return canvas_; }

    const std::uint32_t* Bits() const { return canvas_.Bits(); }
    int BytesPerLine() const { return canvas_.BytesPerLine(); }

private:
    TCanvas canvas_;
};
