#include "writers/LogoWriter.h"

#include "commands/CommandSet.h"
#include "commands/NumberFormat.h"
#include "platform/Colors.h"
#include "platform/StdGaps.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

// Fifteen digits can round a value up past the largest double only from this magnitude on.
constexpr double kLargestSafeMagnitude = 1e308;

// One line of Logo text, put together in place and written at once: a drawing may have
// millions of them.
class LogoLine
{
public:
    LogoLine& operator<<(std::string_view text)
    {
        std::memcpy(end_, text.data(), text.size());
        end_ += text.size();
        return *this;
    }

    LogoLine& operator<<(char c)
    {
        *end_++ = c;
        return *this;
    }

    LogoLine& operator<<(unsigned value)
    {
        end_ = std::to_chars(end_, end_ + 10, value).ptr;
        return *this;
    }

    // The number as the program shows it, with "." as the separator. Fifteen digits round the
    // largest doubles up past the range; those are written with the shortest digits that read
    // back as the same value.
    LogoLine& number(double value)
    {
        char* const start = end_;
        end_ = writeNumber(end_, value, '.');
        if (std::isfinite(value) && std::fabs(value) >= kLargestSafeMagnitude) {
            *end_ = '\0';
            if (!std::isfinite(std::strtod(start, nullptr)))
                end_ = zoz::to_chars(start, start + kNumberTextCapacity, value).ptr;
        }
        return *this;
    }

    void writeTo(std::ostream& out) const { out.write(text_, end_ - text_); }

private:
    // Room for the longest line: a comment with a command name and a number.
    char text_[128 + kNumberTextCapacity];
    char* end_ = text_;
};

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
        LogoLine line;
        const CommandInfo* command = commandInfo(b.befehl);
        if (command == nullptr) {
            line << "; unknown command code " << unsigned { b.befehl } << " value ";
            line.number(b.wert) << '\n';
            line.writeTo(out_);
            return;
        }
        if (!std::isfinite(b.wert)) {
            line << "; " << command->name << ' ';
            line.number(b.wert) << " left out: not a number Logo can use\n";
            line.writeTo(out_);
            return;
        }
        pen(b.stift);
        colour(b.farbe);
        line << command->logoWord << ' ';
        line.number(b.wert) << '\n';
        line.writeTo(out_);
    }

private:
    void pen(bool down)
    {
        if (!penKnown_ || penDown_ != down) {
            out_ << (down ? "PENDOWN\n" : "PENUP\n");
            penKnown_ = true;
            penDown_ = down;
        }
    }

    void colour(TColor c)
    {
        // The picture shows only the low 24 bits; system colours count by those as well.
        const std::uint32_t shown = toArgb(c);
        if (!colourKnown_ || colour_ != shown) {
            LogoLine line;
            line << "SETPENCOLOR [" << ((shown >> 16) & 0xFFu) << ' ' << ((shown >> 8) & 0xFFu)
                 << ' ' << (shown & 0xFFu) << "]\n";
            line.writeTo(out_);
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

void writeLogo(std::ostream& out, const RecordSource& source)
{
    LogoTranslator translator(out);
    translator.start();
    source([&translator](const tbefehl* block, std::size_t n) {
        for (const tbefehl* b = block; b != block + n; ++b) {
            translator.command(*b);
        }
    });
}

void writeLogo(std::ostream& out, const CommandStore& records)
{
    writeLogo(out, [&records](const RecordSink& take) { records.forEachBlock(take); });
}
