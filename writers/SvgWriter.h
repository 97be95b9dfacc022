#pragma once

#include "platform/Colors.h"
#include "platform/LineObserver.h"

#include <ostream>
#include <string>

// "#RRGGBB" of a colour's low 24 bits, the part that the picture shows.
std::string svgColour(TColor colour);

// Writes an SVG document of width x height units while the picture is drawn: the head with the
// background as a rectangle at once, then every line as the canvas draws it, then the tail by
// finish. Lines run through pixel centres with square caps, so each covers its end pixels as
// the picture's lines do.
class SvgWriter : public LineObserver
{
public:
    SvgWriter(std::ostream& out, int width, int height, TColor background);

    void lineDrawn(TPoint from, TPoint to, TColor colour) override;
    void finish();

private:
    std::ostream& out_;
    int width_;
    int height_;
};
