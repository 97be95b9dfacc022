#include "tools/SvgWriter.h"

#include <algorithm>
#include <string_view>

std::string svgColour(TColor colour)
{
    constexpr std::string_view digits = "0123456789abcdef";
    const std::uint32_t rgb = toArgb(colour);
    std::string text = "#";
    for (int shift = 20; shift >= 0; shift -= 4) {
        text += digits[(rgb >> shift) & 0xFu];
    }
    return text;
}

SvgWriter::SvgWriter(std::ostream& out, int width, int height, TColor background)
    : out_(out)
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
    out_ << "<line x1=\"" << from.x << "\" y1=\"" << from.y << "\" x2=\"" << to.x << "\" y2=\""
         << to.y << "\" stroke=\"" << svgColour(colour) << "\"/>\n";
}

void SvgWriter::finish()
{
    out_ << "</g>\n</svg>\n";
}
