#pragma once

#include "platform/Colors.h"
#include "tools/LineRecorder.h"

#include <ostream>
#include <string>
#include <vector>

// "#RRGGBB" of a colour's low 24 bits, the part that the picture shows.
std::string svgColour(TColor colour);

// An SVG document of width x height units: the background as a rectangle, then every line in
// order. Lines run through pixel centres with square caps, so each covers its end pixels as the
// picture's lines do.
void writeSvg(std::ostream& out, int width, int height, TColor background,
              const std::vector<Segment>& lines);
