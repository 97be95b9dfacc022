/*
 * Checks how typed text becomes a number or is rejected. The table is written for a comma locale
 * and run a second time with commas and dots exchanged for a dot locale, so one list of
 * expectations covers both. Results are compared exactly, including the sign of zero, and a
 * rejected text is an empty optional.
 */
#include "commands/NumberInput.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

namespace {

struct InputCase
{
    const char* label;
    const char* commaText; // typed in a "," locale
    std::optional<double> expected;
};

// Written for a "," locale; the "." locale test mirrors the separators of the text.
const InputCase kInputCases[] = {
    { "dot turned into comma", "2.5", 2.5 },
    { "comma", "2,5", 2.5 },
    { "no thousands separator", "1.000", 1.0 },
    { "two separators", "1.5.3", std::nullopt },
    { "mixed separators", "1,5.3", std::nullopt },
    { "empty", "", std::nullopt },
    { "blanks only", "   ", std::nullopt },
    { "letters", "abc", std::nullopt },
    { "sign alone", "-", std::nullopt },
    { "trailing letter", "5x", std::nullopt },
    { "surrounding blanks", " 50 ", 50.0 },
    { "plus sign", "+50", 50.0 },
    { "minus sign", "-45", -45.0 },
    { "exponent", "1e3", 1000.0 },
    { "capital exponent", "1E3", 1000.0 },
    { "negative exponent", "25e-1", 2.5 },
    { "exponent with plus", "1e+2", 100.0 },
    { "overflow", "1e400", std::nullopt },
    { "negative overflow", "-1e400", std::nullopt },
    { "large but in range", "1e300", 1e300 },
    { "largest double", "1,7976931348623157e308", std::numeric_limits<double>::max() },
    { "just beyond the largest double", "1,8e308", std::nullopt },
    // The table shows the largest double rounded up, beyond the range: not readable back.
    { "largest double as the table shows it", "1,79769313486232E308", std::nullopt },
    { "huge exponent", "1e99999999999999999999999", std::nullopt },
    { "underflow to zero", "1e-400", 0.0 },
    { "huge negative exponent", "1e-99999999999999999999999", 0.0 },
    { "subnormal", "1e-310", 1e-310 },
    { "lone separator", ",", 0.0 },
    { "lone dot", ".", 0.0 },
    { "signed lone separator", "-,", -0.0 },
    { "leading separator", ",5", 0.5 },
    { "trailing separator", "5,", 5.0 },
    { "separator before exponent", "5,e1", 50.0 },
    { "separator alone before exponent", ",e1", 0.0 },
    { "exponent without digits", "1e", std::nullopt },
    { "exponent sign without digits", "1e-", std::nullopt },
    { "exponent without mantissa", "e5", std::nullopt },
    { "two signs", "+-5", std::nullopt },
    { "sign after blank", "- 5", std::nullopt },
    { "blank inside", "5 0", std::nullopt },
    { "tab is no blank", "\t5", std::nullopt },
    { "thousands grouping", "1.000,5", std::nullopt },
    { "hex is no number", "0x10", std::nullopt },
    { "infinity word", "inf", std::nullopt },
    { "nan word", "nan", std::nullopt },
    { "leading zeros", "007", 7.0 },
    { "many digits rounded", "0,1000000000000000055511151231257827", 0.1 },
    { "zero with huge exponent", "0e99999999999", 0.0 },
    { "fraction exponent", "1,5E2", 150.0 },
};

std::string mirrored(const char* commaText)
{
    std::string text(commaText);
    // Both exchanges happen in one pass. Two successive replacements would turn the characters
    // changed first back again: 1.000,5 must become 1,000.5.
    for (char& c : text) {
        if (c == ',') {
            c = '.';
        } else if (c == '.') {
            c = ',';
        }
    }
    return text;
}

void expectSameNumber(std::optional<double> actual, std::optional<double> expected)
{
    // Leaves the helper on a mismatch, so an empty actual value is not dereferenced below. ASSERT
    // needs a function returning void, and the caller's loop goes on with its next row.
    ASSERT_EQ(actual.has_value(), expected.has_value());
    if (expected) {
        EXPECT_EQ(*actual, *expected);
        // Equality treats 0.0 and -0.0 as the same, so only the sign bit shows that the minus in
        // "-," was kept.
        EXPECT_EQ(std::signbit(*actual), std::signbit(*expected));
    }
}

TEST(NumberInput, CommaLocale)
{
    for (const InputCase& c : kInputCases) {
        // The quotes make blanks and empty texts visible in a failure message.
        SCOPED_TRACE(std::string(c.label) + ": '" + c.commaText + "'");
        expectSameNumber(convertInput(c.commaText, ','), c.expected);
    }
}

TEST(NumberInput, DotLocaleMirrored)
{
    for (const InputCase& c : kInputCases) {
        const std::string text = mirrored(c.commaText);
        SCOPED_TRACE(std::string(c.label) + ": '" + text + "'");
        expectSameNumber(convertInput(text, '.'), c.expected);
    }
}

// Both spellings of the separator work in both locales.
TEST(NumberInput, EitherSeparatorInEitherLocale)
{
    for (const char separator : { ',', '.' }) {
        SCOPED_TRACE(separator);
        expectSameNumber(convertInput("2.5", separator), 2.5);
        expectSameNumber(convertInput("2,5", separator), 2.5);
    }
}

// A NUL byte is part of the text and no end of it.
TEST(NumberInput, NulByteIsNoDigit)
{
    using namespace std::string_literals;
    // The s suffix makes a string of two characters; as a plain literal the text would end at the
    // NUL and read as a valid 5.
    EXPECT_FALSE(convertInput("5\0"s, ','));
    // The literal is split so that the last 0 stays a character of its own. Written together, \00
    // would be one octal escape and the string would lose its third character.
    EXPECT_FALSE(convertInput("5\0"
                              "0"s,
                              ','));
}

} // namespace
