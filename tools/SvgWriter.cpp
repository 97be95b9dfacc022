#include "tools/SvgWriter.h"

#include <array>
#include <string_view>

std::string svgColour(TColor colour)
{
    constexpr std::string_view digits = "0123456789abcdef";
    // TColor keeps red in the low byte; SVG wants red first.
    const std::array<unsigned, 3> channels
        = { colour & 0xFFu, (colour >> 8) & 0xFFu, (colour >> 16) & 0xFFu };
    std::string text = "#";
    for (const unsigned channel : channels) {
        text += digits[channel >> 4];
        text += digits[channel & 0xFu];
    }
    return text;
}

void writeSvg(std::ostream& out, int width, int height, TColor background,
              const std::vector<Segment>& lines)
{
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" << width
        << "\" height=\"" << height << "\" viewBox=\"0 0 " << width << ' ' << height << "\">\n"
        << "<rect x=\"0\" y=\"0\" width=\"" << width << "\" height=\"" << height << "\" fill=\""
        << svgColour(background) << "\"/>\n"
        << "<g transform=\"translate(0.5 0.5)\" stroke-width=\"1\" stroke-linecap=\"square\" "
           "fill=\"none\">\n";
    for (const Segment& line : lines) {
        out << "<line x1=\"" << line.from.x << "\" y1=\"" << line.from.y << "\" x2=\"" << line.to.x
            << "\" y2=\"" << line.to.y << "\" stroke=\"" << svgColour(line.colour) << "\"/>\n";
    }
    out << "</g>\n</svg>\n";
}
