/*
 * Checks a requested repetition of the newest records and words the German message when it cannot
 * be done. Typed text is first read into saturating 64-bit counts, then the counts are tested
 * against the list's length and the room left. The numeric test stands on its own, so the list can
 * apply the same limits to counts that were never typed.
 */
#include "commands/Repetition.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace {

constexpr std::uint64_t kLargest = std::numeric_limits<std::uint64_t>::max();

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// A typed count: a whole number (negative ones read as 0, beyond 2^64 - 1 as that), or nothing
// when the text is no whole number.
std::optional<std::uint64_t> wholeNumber(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && isBlank(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    const std::size_t digitsFrom = i;
    std::uint64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        const auto digit = static_cast<std::uint64_t>(text[i] - '0');
        // Tests before multiplying, so the value saturates instead of wrapping round to a small,
        // plausible count. After 1844674407370955161 a digit 5 still fits exactly, while a 6 gives
        // kLargest, which then stays through further digits.
        value = value > (kLargest - digit) / 10 ? kLargest : value * 10 + digit;
    }
    // Covers empty text, blanks alone and a bare sign.
    if (i == digitsFrom)
        return std::nullopt;
    while (i < text.size() && isBlank(text[i]))
        ++i;
    if (i != text.size())
        return std::nullopt;
    // "-5" counts as a whole number, so the caller reports it as out of range rather than as no
    // number.
    return negative ? 0 : value;
}

std::string anzahlOutOfRange(std::size_t listLength)
{
    if (listLength == 0)
        return "Die Liste ist leer: es gibt keine Befehle zum Wiederholen!";
    if (listLength == 1)
        return "Die Anzahl der Befehle muss 1 sein!";
    return "Die Anzahl der Befehle muss zwischen 1 und " + std::to_string(listLength) + " liegen!";
}

} // namespace

std::string repetitionProblem(std::uint64_t anzahl, std::uint64_t mal, std::size_t listLength,
                              std::uint64_t room)
{
    // Must come first: it keeps zero out of the division below.
    if (anzahl < 1 || anzahl > listLength)
        return anzahlOutOfRange(listLength);
    if (mal < 1)
        return "Die Anzahl der Wiederholungen muss mindestens 1 sein!";
    // The list's length stays a size_t; dividing keeps the product of the two from overflowing.
    const std::uint64_t fits
        = std::min<std::uint64_t>(room, std::numeric_limits<std::size_t>::max() - listLength);
    // With anzahl 3 and room for 100 records, 100 / 3 = 33: 33 repetitions add 99 records and
    // pass, 34 would add 102. The message gives the limit in records, not repetitions.
    if (mal > fits / anzahl)
        return "Zu viele Befehle: höchstens " + std::to_string(fits);
    return {};
}

RepetitionRequest readRepetition(std::string_view anzahlText, std::string_view malText,
                                 std::size_t listLength, std::uint64_t room)
{
    // anzahl is judged completely before mal is read, so when both are wrong the message and the
    // field are those of anzahl.
    const std::optional<std::uint64_t> anzahl = wholeNumber(anzahlText);
    if (!anzahl)
        return { std::nullopt, "Die Anzahl der Befehle muss eine ganze Zahl sein!",
                 RepetitionField::anzahl };
    // Tested here although repetitionProblem repeats it: whatever that call still finds must then
    // be the fault of mal.
    if (*anzahl < 1 || *anzahl > listLength)
        return { std::nullopt, anzahlOutOfRange(listLength), RepetitionField::anzahl };
    const std::optional<std::uint64_t> mal = wholeNumber(malText);
    if (!mal)
        return { std::nullopt, "Die Anzahl der Wiederholungen muss eine ganze Zahl sein!",
                 RepetitionField::mal };
    std::string problem = repetitionProblem(*anzahl, *mal, listLength, room);
    if (!problem.empty())
        return { std::nullopt, std::move(problem), RepetitionField::mal };
    // Both fit a size_t now: anzahl is at most the list's length, mal at most what it can take.
    return { Repetition { static_cast<std::size_t>(*anzahl), static_cast<std::size_t>(*mal) },
             {},
             RepetitionField::none };
}
