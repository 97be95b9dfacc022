/*
 * Turns typed text into a double in three stages: the separators are unified, a small scanner
 * checks the grammar and splits the text into digit strings, and the value is computed from a text
 * rebuilt with '.' whatever the locale. Text that breaks the grammar yields nothing before any
 * conversion is tried. The digit strings are copies, so a parsed number does not depend on the
 * text it was scanned from.
 */
#include "commands/NumberInput.h"
#include "platform/StdGaps.h"

#include <charconv>
#include <cstddef>
#include <string>
#include <system_error>

namespace {

// Exponents are only compared against the double range; a cap far beyond any input length keeps
// the arithmetic below clear of overflow without changing the outcome.
constexpr long long kExponentCap = 1000000000000000;

// A plain range comparison, so neither the C locale nor a negative char affects the result.
bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The parts of an accepted number, ready for a locale-free conversion.
struct ParsedNumber
{
    bool negative = false;
    std::string integerDigits;
    std::string fractionDigits;
    bool exponentNegative = false;
    std::string exponentDigits;
};

// Both spellings of the decimal separator are taken; the other one becomes the locale's.
std::string withLocaleSeparator(std::string_view text, char decimalSeparator)
{
    const char other = decimalSeparator == ',' ? '.' : ',';
    std::string copy(text);
    // Every occurrence is replaced, not just the first: in a "," locale "1.234,5" becomes
    // "1,234,5", which parseNumber rejects at its second separator.
    for (char& c : copy) {
        if (c == other) {
            c = decimalSeparator;
        }
    }
    return copy;
}

// A forward cursor over borrowed text, which must outlive it. Each step moves past what it matches
// or stays put, so an absent optional part needs no backing up.
class InputScanner
{
public:
    explicit InputScanner(std::string_view text)
        : text_(text)
    {
    }

    void skipBlanks()
    {
        while (pos_ < text_.size() && text_[pos_] == ' ') {
            ++pos_;
        }
    }
    bool take(char c)
    {
        if (pos_ < text_.size() && text_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }
    std::string takeDigits()
    {
        const std::size_t start = pos_;
        while (pos_ < text_.size() && isDigit(text_[pos_])) {
            ++pos_;
        }
        return std::string(text_.substr(start, pos_ - start));
    }
    bool atEnd() const { return pos_ == text_.size(); }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

// blanks, sign, digits with at most one separator (not empty), exponent, blanks; nothing else.
std::optional<ParsedNumber> parseNumber(std::string_view text, char decimalSeparator)
{
    InputScanner scan(text);
    ParsedNumber number;
    scan.skipBlanks();
    // A '-' is tried only when there was no '+', so "+-5" fails.
    if (!scan.take('+')) {
        number.negative = scan.take('-');
    }
    number.integerDigits = scan.takeDigits();
    const bool hasSeparator = scan.take(decimalSeparator);
    number.fractionDigits = scan.takeDigits();
    // Rejects "", "-" and "E5"; a lone separator passes with both digit strings empty.
    if (number.integerDigits.empty() && !hasSeparator) {
        return std::nullopt;
    }
    if (scan.take('E') || scan.take('e')) {
        if (!scan.take('+')) {
            number.exponentNegative = scan.take('-');
        }
        number.exponentDigits = scan.takeDigits();
        // An 'E' commits to an exponent: "1E" and "1E+" are rejected, not read as 1.
        if (number.exponentDigits.empty()) {
            return std::nullopt;
        }
    }
    scan.skipBlanks();
    if (!scan.atEnd()) {
        return std::nullopt;
    }
    return number;
}

long long cappedExponent(const ParsedNumber& n)
{
    long long value = 0;
    for (const char c : n.exponentDigits) {
        // The value is at most 10^15 before each step, so the largest intermediate is 10^16 + 9,
        // well within long long.
        value = value * 10 + (c - '0');
        if (value > kExponentCap) {
            value = kExponentCap;
        }
    }
    return n.exponentNegative ? -value : value;
}

// The decimal exponent of the first significant digit; tells overflow from underflow.
long long leadingDigitExponent(const ParsedNumber& n, long long exponent)
{
    // "00120" with exponent 0 has its first nonzero digit at index 2 of 5, giving 5 - 2 - 1 = 2,
    // as in 1.2E2.
    const std::size_t firstInteger = n.integerDigits.find_first_not_of('0');
    if (firstInteger != std::string::npos) {
        return exponent + static_cast<long long>(n.integerDigits.size() - firstInteger) - 1;
    }
    // Some digit must be nonzero, which valueOf ensures by testing isZero first. "0.005" finds
    // index 2 and gives -3.
    const std::size_t firstFraction = n.fractionDigits.find_first_not_of('0');
    return exponent - static_cast<long long>(firstFraction) - 1;
}

bool isZero(const ParsedNumber& n)
{
    return n.integerDigits.find_first_not_of('0') == std::string::npos
        && n.fractionDigits.find_first_not_of('0') == std::string::npos;
}

std::optional<double> valueOf(const ParsedNumber& n)
{
    const double zero = n.negative ? -0.0 : 0.0;
    // Zero leaves early, whatever its exponent: "0E999" is 0, and "-0" keeps its sign.
    if (isZero(n)) {
        return zero;
    }
    const long long exponent = cappedExponent(n);
    // "-.5E3" becomes "0.5e3": empty digit strings are filled with "0", and the sign is left for
    // the return.
    const std::string normalised = (n.integerDigits.empty() ? "0" : n.integerDigits) + "."
        + (n.fractionDigits.empty() ? "0" : n.fractionDigits) + "e" + std::to_string(exponent);
    double magnitude = 0;
    const auto result = zoz::from_chars(normalised.data(), normalised.data() + normalised.size(),
                                        magnitude, std::chars_format::general);
    // The error code does not say which end of the range was missed, so the leading digit decides:
    // "1E400" gives 400, "1E-400" gives -400.
    if (result.ec == std::errc::result_out_of_range) {
        // Too small a magnitude is a (signed) zero; too large is no number.
        if (leadingDigitExponent(n, exponent) < 0) {
            return zero;
        }
        return std::nullopt;
    }
    if (result.ec != std::errc() || result.ptr != normalised.data() + normalised.size()) {
        return std::nullopt;
    }
    return n.negative ? -magnitude : magnitude;
}

} // namespace

std::optional<double> convertInput(std::string_view text, char decimalSeparator)
{
    const std::string copy = withLocaleSeparator(text, decimalSeparator);
    const std::optional<ParsedNumber> parsed = parseNumber(copy, decimalSeparator);
    if (!parsed) {
        return std::nullopt;
    }
    return valueOf(*parsed);
}
