// Decimal text of doubles and doubles of decimal text, exact: every step is done on whole
// numbers of up to a few thousand bits, so the result never depends on the machine's floating
// point or on the C library. Slower than the libraries' own (Ryu, fast_float), which is why
// the bridge uses those where they exist; these serve standard libraries without them.

#include "platform/StdGaps.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <limits>

namespace zoz::float_chars {

namespace {

// An unsigned whole number of up to kWords 32-bit words, least significant first. Large enough
// for 800 decimal digits scaled by the widest power of two or ten a double needs.
class BigNumber
{
public:
    static constexpr int kWords = 140;

    BigNumber() = default;
    explicit BigNumber(std::uint64_t value)
    {
        words_[0] = static_cast<std::uint32_t>(value);
        words_[1] = static_cast<std::uint32_t>(value >> 32);
        size_ = words_[1] != 0 ? 2 : (words_[0] != 0 ? 1 : 0);
    }

    bool isZero() const { return size_ == 0; }

    void multiply(std::uint32_t factor)
    {
        std::uint64_t carry = 0;
        for (int i = 0; i < size_; ++i) {
            const std::uint64_t product = std::uint64_t { words_[i] } * factor + carry;
            words_[i] = static_cast<std::uint32_t>(product);
            carry = product >> 32;
        }
        if (carry != 0) {
            words_[size_++] = static_cast<std::uint32_t>(carry);
        }
    }

    void addSmall(std::uint32_t value)
    {
        std::uint64_t carry = value;
        for (int i = 0; carry != 0; ++i) {
            if (i == size_) {
                words_[size_++] = 0;
            }
            const std::uint64_t sum = std::uint64_t { words_[i] } + carry;
            words_[i] = static_cast<std::uint32_t>(sum);
            carry = sum >> 32;
        }
    }

    void multiplyByPowerOfTen(int exponent)
    {
        for (; exponent >= 9; exponent -= 9) {
            multiply(1000000000u);
        }
        static constexpr std::array<std::uint32_t, 9> kSmall { 1,       10,       100,
                                                               1000,    10000,    100000,
                                                               1000000, 10000000, 100000000 };
        if (exponent > 0) {
            multiply(kSmall[static_cast<std::size_t>(exponent)]);
        }
    }

    void shiftLeft(int bits)
    {
        if (size_ == 0 || bits == 0) {
            return;
        }
        const int wordShift = bits / 32;
        const int bitShift = bits % 32;
        if (bitShift != 0) {
            std::uint32_t carry = 0;
            for (int i = 0; i < size_; ++i) {
                const std::uint32_t w = words_[i];
                words_[i] = (w << bitShift) | carry;
                carry = w >> (32 - bitShift);
            }
            if (carry != 0) {
                words_[size_++] = carry;
            }
        }
        if (wordShift != 0) {
            for (int i = size_ - 1; i >= 0; --i) {
                words_[i + wordShift] = words_[i];
            }
            std::fill_n(words_.begin(), wordShift, 0u);
            size_ += wordShift;
        }
    }

    void shiftRightOne()
    {
        for (int i = 0; i < size_; ++i) {
            words_[i] = (words_[i] >> 1) | (i + 1 < size_ ? words_[i + 1] << 31 : 0u);
        }
        trim();
    }

    void add(const BigNumber& other)
    {
        const int n = std::max(size_, other.size_);
        std::uint64_t carry = 0;
        for (int i = 0; i < n; ++i) {
            const std::uint64_t sum = std::uint64_t { i < size_ ? words_[i] : 0u }
                + (i < other.size_ ? other.words_[i] : 0u) + carry;
            words_[i] = static_cast<std::uint32_t>(sum);
            carry = sum >> 32;
        }
        size_ = n;
        if (carry != 0) {
            words_[size_++] = static_cast<std::uint32_t>(carry);
        }
    }

    // this -= other; other must not be larger.
    void subtract(const BigNumber& other)
    {
        std::int64_t borrow = 0;
        for (int i = 0; i < size_; ++i) {
            std::int64_t diff
                = std::int64_t { words_[i] } - (i < other.size_ ? other.words_[i] : 0u) - borrow;
            borrow = diff < 0 ? 1 : 0;
            words_[i] = static_cast<std::uint32_t>(diff + (borrow << 32));
        }
        trim();
    }

    int bitLength() const
    {
        if (size_ == 0) {
            return 0;
        }
        return 32 * (size_ - 1) + std::bit_width(words_[static_cast<std::size_t>(size_ - 1)]);
    }

    std::uint64_t low64() const
    {
        return (size_ > 1 ? std::uint64_t { words_[1] } << 32 : 0) | (size_ > 0 ? words_[0] : 0u);
    }

    friend int compare(const BigNumber& a, const BigNumber& b)
    {
        if (a.size_ != b.size_) {
            return a.size_ < b.size_ ? -1 : 1;
        }
        for (int i = a.size_ - 1; i >= 0; --i) {
            if (a.words_[i] != b.words_[i]) {
                return a.words_[i] < b.words_[i] ? -1 : 1;
            }
        }
        return 0;
    }

    // Compares a + b with c.
    friend int compareSum(const BigNumber& a, const BigNumber& b, const BigNumber& c)
    {
        BigNumber sum = a;
        sum.add(b);
        return compare(sum, c);
    }

    // Divides by divisor when the quotient is below ten: returns it, keeps the remainder.
    int divideSmallQuotient(const BigNumber& divisor)
    {
        int quotient = 0;
        while (compare(*this, divisor) >= 0) {
            subtract(divisor);
            ++quotient;
        }
        return quotient;
    }

private:
    void trim()
    {
        while (size_ > 0 && words_[static_cast<std::size_t>(size_ - 1)] == 0) {
            --size_;
        }
    }

    std::array<std::uint32_t, kWords> words_ {};
    int size_ = 0;
};

constexpr int kMantissaBits = 52;
constexpr std::uint64_t kHiddenBit = std::uint64_t { 1 } << kMantissaBits;
constexpr int kExponentBias = 1075; // value = mantissa * 2^(biased - kExponentBias)

struct Parts
{
    std::uint64_t mantissa; // with the hidden bit for normal numbers
    int exponent; // power of two of the mantissa's last bit
    int biased;
};

Parts partsOf(double magnitude)
{
    const std::uint64_t bits = zoz::bit_cast<std::uint64_t>(magnitude);
    const int biased = static_cast<int>(bits >> kMantissaBits);
    const std::uint64_t fraction = bits & (kHiddenBit - 1);
    if (biased == 0) {
        return { fraction, 1 - kExponentBias, biased };
    }
    return { fraction | kHiddenBit, biased - kExponentBias, biased };
}

// A lower bound of the decimal exponent k with 10^(k-1) <= value, off by at most one.
int estimatePowerOfTen(const Parts& p)
{
    const int topBit = p.exponent + std::bit_width(p.mantissa) - 1;
    return static_cast<int>(std::ceil(topBit * 0.30102999566398114 - 1e-10));
}

// Decimal digits with the exponent of the first one: value = 0.d1d2d3... * 10^pointPosition.
struct Digits
{
    std::array<char, 1100> text {};
    int count = 0;
    int pointPosition = 0;
};

// The shortest digits that read back as value, the nearest of them where several are
// (Steele and White's free-format digits, as Burger and Dybvig put them).
Digits shortestDigits(double magnitude)
{
    const Parts p = partsOf(magnitude);
    const bool even = (p.mantissa & 1) == 0;
    const bool unevenGap = p.mantissa == kHiddenBit && p.biased > 1;
    BigNumber r(p.mantissa), s(1), high(1), low(1);
    if (p.exponent >= 0) {
        r.shiftLeft(p.exponent + (unevenGap ? 2 : 1));
        s = BigNumber(unevenGap ? 4 : 2);
        high.shiftLeft(p.exponent + (unevenGap ? 1 : 0));
        low.shiftLeft(p.exponent);
    } else {
        r.shiftLeft(unevenGap ? 2 : 1);
        s.shiftLeft(-p.exponent + (unevenGap ? 2 : 1));
        high = BigNumber(unevenGap ? 2 : 1);
    }
    int k = estimatePowerOfTen(p);
    if (k >= 0) {
        s.multiplyByPowerOfTen(k);
    } else {
        r.multiplyByPowerOfTen(-k);
        high.multiplyByPowerOfTen(-k);
        low.multiplyByPowerOfTen(-k);
    }
    while (even ? compareSum(r, high, s) >= 0 : compareSum(r, high, s) > 0) {
        s.multiply(10);
        ++k;
    }
    Digits digits;
    digits.pointPosition = k;
    for (;;) {
        r.multiply(10);
        high.multiply(10);
        low.multiply(10);
        int digit = r.divideSmallQuotient(s);
        const int lowSide = compare(r, low);
        const int highSide = compareSum(r, high, s);
        const bool closeToLow = even ? lowSide <= 0 : lowSide < 0;
        const bool closeToHigh = even ? highSide >= 0 : highSide > 0;
        if (closeToLow || closeToHigh) {
            if (closeToHigh && !closeToLow) {
                ++digit;
            } else if (closeToHigh && closeToLow) {
                BigNumber twice = r;
                twice.shiftLeft(1);
                const int side = compare(twice, s);
                if (side > 0 || (side == 0 && digit % 2 != 0)) {
                    ++digit;
                }
            }
            digits.text[static_cast<std::size_t>(digits.count++)] = static_cast<char>('0' + digit);
            return digits;
        }
        digits.text[static_cast<std::size_t>(digits.count++)] = static_cast<char>('0' + digit);
    }
}

// The value's exact digits up to the one at 10^lastPosition (or, with significant, the
// lastPosition-th digit from the first), rounded half to even there. count may come out as 0 (a
// value below half a unit of the last place) and pointPosition grows by one when rounding
// carries past the first digit.
Digits roundedDigits(double magnitude, int lastPosition, bool significant = false)
{
    const Parts p = partsOf(magnitude);
    BigNumber r(p.mantissa), s(1);
    if (p.exponent >= 0) {
        r.shiftLeft(p.exponent);
    } else {
        s.shiftLeft(-p.exponent);
    }
    int k = estimatePowerOfTen(p);
    if (k >= 0) {
        s.multiplyByPowerOfTen(k);
    } else {
        r.multiplyByPowerOfTen(-k);
    }
    while (compare(r, s) >= 0) {
        s.multiply(10);
        ++k;
    }
    Digits digits;
    digits.pointPosition = k;
    const int wanted = significant ? lastPosition : k - lastPosition;
    if (wanted < 0) {
        return digits; // below a tenth of the last place: rounds to zero
    }
    for (int i = 0; i < wanted; ++i) {
        r.multiply(10);
        digits.text[static_cast<std::size_t>(digits.count++)]
            = static_cast<char>('0' + r.divideSmallQuotient(s));
    }
    r.shiftLeft(1);
    const int side = compare(r, s);
    const bool lastOdd = digits.count > 0
        && (digits.text[static_cast<std::size_t>(digits.count - 1)] - '0') % 2 != 0;
    if (side > 0 || (side == 0 && lastOdd)) {
        int i = digits.count - 1;
        for (; i >= 0 && digits.text[static_cast<std::size_t>(i)] == '9'; --i) {
            digits.text[static_cast<std::size_t>(i)] = '0';
        }
        if (i >= 0) {
            ++digits.text[static_cast<std::size_t>(i)];
        } else {
            // All nines (or no digit at all): one more leading digit, same last place.
            std::copy_backward(digits.text.begin(), digits.text.begin() + digits.count,
                               digits.text.begin() + digits.count + 1);
            digits.text[0] = '1';
            ++digits.count;
            ++digits.pointPosition;
        }
    }
    return digits;
}

// Writes text to [first, last), or reports that it does not fit.
class Output
{
public:
    Output(char* first, char* last)
        : at_(first)
        , last_(last)
    {
    }

    void put(char c)
    {
        if (at_ == last_) {
            full_ = true;
            return;
        }
        *at_++ = c;
    }
    void put(const char* text)
    {
        for (; *text != '\0'; ++text) {
            put(*text);
        }
    }
    void repeat(char c, int count)
    {
        for (int i = 0; i < count; ++i) {
            put(c);
        }
    }
    void exponent(int value)
    {
        put(value < 0 ? '-' : '+');
        const int magnitude = value < 0 ? -value : value;
        if (magnitude >= 100) {
            put(static_cast<char>('0' + magnitude / 100));
        }
        put(static_cast<char>('0' + magnitude / 10 % 10));
        put(static_cast<char>('0' + magnitude % 10));
    }

    std::to_chars_result result() const
    {
        if (full_) {
            return { last_, std::errc::value_too_large };
        }
        return { at_, std::errc() };
    }

private:
    char* at_;
    char* last_;
    bool full_ = false;
};

// Digits laid out as d.ddde+XX; zeros pad the digits to count where count is larger.
void writeScientific(Output& out, const Digits& d, int exponent, int count)
{
    out.put(d.count > 0 ? d.text[0] : '0');
    if (count > 1) {
        out.put('.');
        for (int i = 1; i < count; ++i) {
            out.put(i < d.count ? d.text[static_cast<std::size_t>(i)] : '0');
        }
    }
    out.put('e');
    out.exponent(exponent);
}

// Digits laid out in fixed notation with decimals places after the point.
void writeFixed(Output& out, const Digits& d, int decimals)
{
    const auto digitAt = [&d](int position) { // position: 0 is the first digit
        return position >= 0 && position < d.count ? d.text[static_cast<std::size_t>(position)]
                                                   : '0';
    };
    if (d.pointPosition <= 0) {
        out.put('0');
    } else {
        for (int i = 0; i < d.pointPosition; ++i) {
            out.put(digitAt(i));
        }
    }
    if (decimals > 0) {
        out.put('.');
        for (int i = 0; i < decimals; ++i) {
            out.put(digitAt(d.pointPosition + i));
        }
    }
}

// NaN, infinities and zeros are written alike in every format; returns whether value was one.
bool writeSpecial(Output& out, double value)
{
    if (std::isnan(value)) {
        out.put(std::signbit(value) ? "-nan" : "nan");
        return true;
    }
    if (std::signbit(value)) {
        out.put('-');
    }
    if (std::isinf(value)) {
        out.put("inf");
        return true;
    }
    return false;
}

int decimalLength(int value)
{
    return value >= 100 ? 3 : 2;
}

} // namespace

std::to_chars_result shortest(char* first, char* last, double value)
{
    Output out(first, last);
    if (writeSpecial(out, value)) {
        return out.result();
    }
    const double magnitude = std::fabs(value);
    if (magnitude == 0) {
        out.put('0');
        return out.result();
    }
    const Digits d = shortestDigits(magnitude);
    const int exponent = d.pointPosition - 1;
    const int scientificLength
        = d.count + (d.count > 1 ? 1 : 0) + 2 + decimalLength(std::abs(exponent));
    int fixedLength = 0;
    if (exponent < 0) {
        fixedLength = 2 - exponent - 1 + d.count;
    } else if (d.count <= d.pointPosition) {
        fixedLength = d.pointPosition;
    } else {
        fixedLength = d.count + 1;
    }
    if (fixedLength > scientificLength) {
        writeScientific(out, d, exponent, d.count);
    } else if (d.count < d.pointPosition) {
        // A whole number wider than its shortest digits: all its digits, as printf gives them.
        writeFixed(out, roundedDigits(magnitude, 0), 0);
    } else {
        writeFixed(out, d, std::max(0, d.count - d.pointPosition));
    }
    return out.result();
}

std::to_chars_result shortest(char* first, char* last, double value, std::chars_format format)
{
    if (format != std::chars_format::fixed && format != std::chars_format::scientific) {
        return shortest(first, last, value);
    }
    Output out(first, last);
    if (writeSpecial(out, value)) {
        return out.result();
    }
    const double magnitude = std::fabs(value);
    if (magnitude == 0) {
        out.put(format == std::chars_format::scientific ? "0e+00" : "0");
        return out.result();
    }
    const Digits d = shortestDigits(magnitude);
    if (format == std::chars_format::scientific) {
        writeScientific(out, d, d.pointPosition - 1, d.count);
    } else if (d.count < d.pointPosition) {
        writeFixed(out, roundedDigits(magnitude, 0), 0);
    } else {
        writeFixed(out, d, std::max(0, d.count - d.pointPosition));
    }
    return out.result();
}

std::to_chars_result precise(char* first, char* last, double value, std::chars_format format,
                             int precision)
{
    if (format != std::chars_format::fixed && format != std::chars_format::scientific) {
        return shortest(first, last, value);
    }
    precision = std::clamp(precision, 0, 700);
    Output out(first, last);
    if (writeSpecial(out, value)) {
        return out.result();
    }
    const double magnitude = std::fabs(value);
    if (format == std::chars_format::fixed) {
        Digits d;
        if (magnitude != 0) {
            d = roundedDigits(magnitude, -precision);
        }
        writeFixed(out, d, precision);
        return out.result();
    }
    if (magnitude == 0) {
        Digits zero;
        writeScientific(out, zero, 0, precision + 1);
        return out.result();
    }
    Digits d = roundedDigits(magnitude, precision + 1, true);
    if (d.count > precision + 1) {
        d.count = precision + 1; // a carry added a leading digit; the dropped one is a zero
    }
    writeScientific(out, d, d.pointPosition - 1, precision + 1);
    return out.result();
}

namespace {

bool startsWithWord(const char* first, const char* last, const char* word)
{
    for (; *word != '\0'; ++word, ++first) {
        if (first == last || (*first | 0x20) != *word) {
            return false;
        }
    }
    return true;
}

// The double nearest to digits * 10^exponent (digits non-zero), or 0 and infinity past the
// range; halfway cases go to the even mantissa.
double nearestDouble(const BigNumber& digits, int digitCount, int exponent)
{
    // value lies in [10^(digitCount-1+exponent), 10^(digitCount+exponent)).
    const int firstPosition = digitCount - 1 + exponent;
    if (firstPosition > 309) {
        return std::numeric_limits<double>::infinity();
    }
    if (firstPosition < -325) {
        return 0;
    }
    // Find q = floor(value / 2^b) with 2^53 <= q < 2^54 (one bit beyond the mantissa) and
    // whether anything is left below it.
    int b = static_cast<int>(std::floor((digits.bitLength() - 1) + exponent * 3.321928094887362))
        - 53;
    for (;;) {
        const int usedB = std::max(b, -kExponentBias);
        BigNumber numerator = digits, denominator(1);
        if (exponent >= 0) {
            numerator.multiplyByPowerOfTen(exponent);
        } else {
            denominator.multiplyByPowerOfTen(-exponent);
        }
        if (usedB >= 0) {
            denominator.shiftLeft(usedB);
        } else {
            numerator.shiftLeft(-usedB);
        }
        // q has at most 56 bits when b is right within two; a longer one means b was low.
        if (numerator.bitLength() - denominator.bitLength() > 57) {
            b += numerator.bitLength() - denominator.bitLength() - 55;
            continue;
        }
        std::uint64_t q = 0;
        BigNumber shifted = denominator;
        shifted.shiftLeft(57);
        for (int bit = 57; bit >= 0; --bit) {
            if (compare(numerator, shifted) >= 0) {
                numerator.subtract(shifted);
                q |= std::uint64_t { 1 } << bit;
            }
            shifted.shiftRightOne();
        }
        const bool rest = !numerator.isZero();
        if (q >= (std::uint64_t { 1 } << 54)) {
            b += std::bit_width(q) - 54;
            continue;
        }
        if (q < (std::uint64_t { 1 } << 53) && usedB > -kExponentBias) {
            b -= 54 - std::bit_width(q);
            continue;
        }
        // Round the last bit of q away, half to even.
        std::uint64_t mantissa = q >> 1;
        const bool half = (q & 1) != 0;
        if (half && (rest || (mantissa & 1) != 0)) {
            ++mantissa;
        }
        int binaryExponent = usedB + 1; // of mantissa's last bit
        if (mantissa == (std::uint64_t { 1 } << 53)) {
            mantissa >>= 1;
            ++binaryExponent;
        }
        if (mantissa == 0) {
            return 0;
        }
        if (binaryExponent + 52 > 1023) {
            return std::numeric_limits<double>::infinity();
        }
        std::uint64_t bits = 0;
        if (mantissa < kHiddenBit) {
            bits = mantissa; // subnormal, binaryExponent is -1074
        } else {
            bits = (static_cast<std::uint64_t>(binaryExponent + kExponentBias) << kMantissaBits)
                | (mantissa & (kHiddenBit - 1));
        }
        return zoz::bit_cast<double>(bits);
    }
}

} // namespace

std::from_chars_result read(const char* first, const char* last, double& value,
                            std::chars_format format)
{
    const char* p = first;
    const bool negative = p != last && *p == '-';
    if (negative) {
        ++p;
    }
    if (startsWithWord(p, last, "inf")) {
        p += 3;
        if (startsWithWord(p, last, "inity")) {
            p += 5;
        }
        value = negative ? -std::numeric_limits<double>::infinity()
                         : std::numeric_limits<double>::infinity();
        return { p, std::errc() };
    }
    if (startsWithWord(p, last, "nan")) {
        p += 3;
        if (p != last && *p == '(') {
            const char* q = p + 1;
            while (q != last && (std::isalnum(static_cast<unsigned char>(*q)) || *q == '_')) {
                ++q;
            }
            if (q != last && *q == ')') {
                p = q + 1;
            }
        }
        value = negative ? -std::numeric_limits<double>::quiet_NaN()
                         : std::numeric_limits<double>::quiet_NaN();
        return { p, std::errc() };
    }
    // Digits: up to kKept significant ones are kept; any non-zero one beyond only tells that
    // the value lies above the kept ones, which a trailing 1 says as well (no halfway point of
    // two doubles has more than 767 significant digits).
    constexpr int kKept = 780;
    BigNumber digits;
    int kept = 0;
    long long exponent = 0;
    bool anyDigit = false;
    bool droppedNonZero = false;
    const auto takeDigit = [&](char c, bool afterPoint) {
        anyDigit = true;
        if (kept == 0 && c == '0') {
            if (afterPoint) {
                --exponent;
            }
            return;
        }
        if (kept < kKept) {
            digits.multiply(10);
            digits.addSmall(static_cast<std::uint32_t>(c - '0'));
            ++kept;
            if (afterPoint) {
                --exponent;
            }
        } else {
            droppedNonZero = droppedNonZero || c != '0';
            if (!afterPoint) {
                ++exponent;
            }
        }
    };
    for (; p != last && *p >= '0' && *p <= '9'; ++p) {
        takeDigit(*p, false);
    }
    if (p != last && *p == '.') {
        const char* afterPoint = p + 1;
        const char* q = afterPoint;
        for (; q != last && *q >= '0' && *q <= '9'; ++q) {
            takeDigit(*q, true);
        }
        if (anyDigit) {
            p = q;
        }
    }
    if (!anyDigit) {
        return { first, std::errc::invalid_argument };
    }
    const bool scientific = format == std::chars_format::scientific;
    const bool allowsExponent = format != std::chars_format::fixed;
    bool hadExponent = false;
    if (allowsExponent && p != last && (*p == 'e' || *p == 'E')) {
        const char* q = p + 1;
        const bool expNegative = q != last && *q == '-';
        if (q != last && (*q == '-' || *q == '+')) {
            ++q;
        }
        if (q != last && *q >= '0' && *q <= '9') {
            long long e = 0;
            for (; q != last && *q >= '0' && *q <= '9'; ++q) {
                e = std::min(e * 10 + (*q - '0'), 100000000LL);
            }
            exponent += expNegative ? -e : e;
            p = q;
            hadExponent = true;
        }
    }
    if (scientific && !hadExponent) {
        return { first, std::errc::invalid_argument };
    }
    if (kept == 0) {
        value = negative ? -0.0 : 0.0;
        return { p, std::errc() };
    }
    if (droppedNonZero) {
        digits.multiply(10);
        digits.addSmall(1);
        ++kept;
        --exponent;
    }
    exponent = std::clamp(exponent, -100000LL, 100000LL);
    const double magnitude = nearestDouble(digits, kept, static_cast<int>(exponent));
    if (magnitude == 0 || std::isinf(magnitude)) {
        return { p, std::errc::result_out_of_range };
    }
    value = negative ? -magnitude : magnitude;
    return { p, std::errc() };
}

} // namespace zoz::float_chars
