#include "docs/screenshot-tool/ScreenshotDrawing.h"

#include "commands/CommandSet.h"
#include "platform/Colors.h"

#include <array>

namespace {

constexpr std::array<TColor, 5> kStarColours = { clRed, clNavy, clGreen, clPurple, clTeal };
constexpr int kStars = 10;
constexpr int kPoints = 5;
constexpr double kSide = 160;

} // namespace

std::vector<tbefehl> screenshotDrawing()
{
    // Back off half a side with the pen up, so the figure is centred on the picture.
    std::vector<tbefehl> commands = { { commandCode("rw"), kSide / 2, clBlack, false } };
    for (int star = 0; star < kStars; ++star) {
        const TColor colour = kStarColours[star % kStarColours.size()];
        for (int point = 0; point < kPoints; ++point) {
            commands.push_back({ commandCode("vw"), kSide, colour, true });
            commands.push_back({ commandCode("li"), 144, colour, true });
        }
        commands.push_back({ commandCode("nre"), 36, colour, true });
    }
    return commands;
}
