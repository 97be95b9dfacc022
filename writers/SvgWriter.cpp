#include "writers/SvgWriter.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string_view>

namespace {

constexpr std::size_t kColourLength = 7; // "#rrggbb"

char* putColour(char* out, TColor colour)
{
    constexpr std::string_view digits = "0123456789abcdef";
    const std::uint32_t rgb = toArgb(colour);
    *out++ = '#';
    for (int shift = 20; shift >= 0; shift -= 4) {
        *out++ = digits[(rgb >> shift) & 0xFu];
    }
    return out;
}

char* put(char* out, std::string_view text)
{
    std::memcpy(out, text.data(), text.size());
    return out + text.size();
}

char* putCoordinate(char* out, int value)
{
    return std::to_chars(out, out + 11, value).ptr; // "-2147483648" at most
}

} // namespace

std::string svgColour(TColor colour)
{
    std::string text(kColourLength, '#');
    putColour(text.data(), colour);
    return text;
}

// Lines beside the picture never reach the SVG (see lineDrawn), so the canvas need not report
// them: that spares a call for each of the many lines a far-wandering drawing has out there.
SvgWriter::SvgWriter(std::ostream& out, int width, int height, TColor background)
    : LineObserver(Reach::linesTouchingThePicture)
    , out_(out)
    , width_(width)
    , height_(height)
{
    out_ << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         << "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" << width
         << "\" height=\"" << height << "\" viewBox=\"0 0 " << width << ' ' << height << "\">\n"
         << "<rect x=\"0\" y=\"0\" width=\"" << width << "\" height=\"" << height << "\" fill=\""
         << svgColour(background) << "\"/>\n"
         << "<g transform=\"translate(0.5 0.5)\" stroke-width=\"1\" stroke-linecap=\"square\" "
            "fill=\"none\">\n";
}

void SvgWriter::lineDrawn(TPoint from, TPoint to, TColor colour)
{
    // A line whose end pixels' box lies beside the picture sets no pixel of it, and its stroke
    // stays outside the view box: leaving it out changes nothing that is shown.
    if (std::max(from.x, to.x) < 0 || std::min(from.x, to.x) >= width_ || std::max(from.y, to.y) < 0
        || std::min(from.y, to.y) >= height_)
        return;
    // Put together in place and written at once: a drawing may have millions of lines.
    char text[128];
    char* end = put(text, "<line x1=\"");
    end = putCoordinate(end, from.x);
    end = put(end, "\" y1=\"");
    end = putCoordinate(end, from.y);
    end = put(end, "\" x2=\"");
    end = putCoordinate(end, to.x);
    end = put(end, "\" y2=\"");
    end = putCoordinate(end, to.y);
    end = put(end, "\" stroke=\"");
    end = putColour(end, colour);
    end = put(end, "\"/>\n");
    out_.write(text, end - text);
}

void SvgWriter::finish()
{
    out_ << "</g>\n</svg>\n";
}
