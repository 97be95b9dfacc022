#include "tools/LogoWriter.h"

#include "commands/CommandSet.h"
#include "commands/NumberFormat.h"
#include "platform/Colors.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

std::string logoNumber(double value)
{
    const std::string shown = formatNumber(value, '.');
    // Fifteen digits round the largest doubles up past the range; those are written with the
    // shortest digits that read back as the same value.
    if (std::isfinite(value) && !std::isfinite(std::strtod(shown.c_str(), nullptr))) {
        char digits[32];
        const auto result = std::to_chars(digits, digits + sizeof digits, value);
        return std::string(digits, result.ptr);
    }
    return shown;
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
        const CommandInfo* command = commandInfo(b.befehl);
        if (command == nullptr) {
            out_ << "; unknown command code " << static_cast<unsigned>(b.befehl) << " value "
                 << logoNumber(b.wert) << '\n';
            return;
        }
        if (!std::isfinite(b.wert)) {
            out_ << "; " << command->name << ' ' << logoNumber(b.wert)
                 << " left out: not a number Logo can use\n";
            return;
        }
        pen(b.stift);
        colour(b.farbe);
        out_ << command->logoWord << ' ' << logoNumber(b.wert) << '\n';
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
        const std::uint32_t shown = toArgb(c);
        if (!colourKnown_ || colour_ != shown) {
            out_ << "SETPENCOLOR [" << ((shown >> 16) & 0xFFu) << ' ' << ((shown >> 8) & 0xFFu)
                 << ' ' << (shown & 0xFFu) << "]\n";
            colourKnown_ = true;
            colour_ = shown;
        }
    }

    std::ostream& out_;
    // Unknown until the first command sets them, so the first drawing command states both.
    bool penKnown_ = false;
    bool penDown_ = false;
    bool colourKnown_ = false;
    std::uint32_t colour_ = 0;
};

} // namespace

void writeLogo(std::ostream& out, const CommandStore& records)
{
    LogoTranslator translator(out);
    translator.start();
    records.forEachBlock([&translator](const tbefehl* block, std::size_t n) {
        for (const tbefehl* b = block; b != block + n; ++b) {
            translator.command(*b);
        }
    });
}
