#include "tools/LogoWriter.h"

#include "commands/CommandNames.h"
#include "commands/NumberFormat.h"

#include <array>
#include <cmath>
#include <string_view>

namespace {

// Each command is relative to the turtle itself, and both turtles live in right-handed space,
// so every command has a direct Logo counterpart. Indexed by code - 1.
constexpr std::array<std::string_view, 8> kLogoCommands = {
    "FD", // vw: forward
    "BK", // rw: backward
    "RT", // re: turn right about the back axis
    "LT", // li: turn left
    "DOWNPITCH", // kvo: nose down about the left axis
    "UPPITCH", // khi: nose up
    "RIGHTROLL", // nre: roll right about the heading
    "LEFTROLL", // nli: roll left
};

std::string logoNumber(double value)
{
    return formatNumber(value, '.');
}

class LogoTranslator
{
public:
    explicit LogoTranslator(std::ostream& out)
        : out_(out)
    {
    }

    void start() { out_ << "; Zozazurozi drawing\n" << kLogoStartTurn << '\n'; }

    void command(const tbefehl& b)
    {
        if (b.befehl < 1 || b.befehl > kLogoCommands.size()) {
            out_ << "; unknown command code " << static_cast<unsigned>(b.befehl) << " value "
                 << logoNumber(b.wert) << '\n';
            return;
        }
        if (!std::isfinite(b.wert)) {
            out_ << "; " << commandName(b.befehl) << ' ' << logoNumber(b.wert)
                 << " left out: not a number Logo can use\n";
            return;
        }
        pen(b.stift);
        colour(b.farbe);
        out_ << kLogoCommands[b.befehl - 1] << ' ' << logoNumber(b.wert) << '\n';
    }

private:
    void pen(bool down)
    {
        if (!penKnown_ || penDown_ != down) {
            out_ << (down ? "PENDOWN" : "PENUP") << '\n';
            penKnown_ = true;
            penDown_ = down;
        }
    }

    void colour(TColor c)
    {
        // The picture shows only the low 24 bits; system colours count by those as well.
        const TColor shown = c & 0xFFFFFFu;
        if (!colourKnown_ || colour_ != shown) {
            out_ << "SETPENCOLOR [" << (shown & 0xFFu) << ' ' << ((shown >> 8) & 0xFFu) << ' '
                 << ((shown >> 16) & 0xFFu) << "]\n";
            colourKnown_ = true;
            colour_ = shown;
        }
    }

    std::ostream& out_;
    // Unknown until the first command sets them, so the first drawing command states both.
    bool penKnown_ = false;
    bool penDown_ = false;
    bool colourKnown_ = false;
    TColor colour_ = 0;
};

} // namespace

void writeLogo(std::ostream& out, const std::vector<tbefehl>& records)
{
    LogoTranslator translator(out);
    translator.start();
    for (const tbefehl& b : records) {
        translator.command(b);
    }
}
