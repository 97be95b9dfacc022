#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// A pattern typed once and repeated: the newest `anzahl` records of the list are appended
// `mal` times more, exactly as they are.
struct Repetition
{
    std::size_t anzahl = 0;
    std::size_t mal = 0;

    // How many records the repetition appends; it fits, since repetitionProblem allows only
    // what the list can still take.
    std::uint64_t added() const { return std::uint64_t { anzahl } * mal; }
};

// The field of the two counts that a problem lies in.
enum class RepetitionField {
    none,
    anzahl,
    mal,
};

// What the two fields of the repetition ask for: the repetition, or the German message that
// says what is wrong with them and the field it lies in (then repetition is empty). Too many
// commands in all counts as the fault of mal.
struct RepetitionRequest
{
    std::optional<Repetition> repetition;
    std::string problem;
    RepetitionField wrong = RepetitionField::none;
};

// Reads the counts typed for a repetition of the newest records of a list of listLength records
// that can take room records more. A count is a whole number in decimal digits with an optional
// sign and blanks around it.
RepetitionRequest readRepetition(std::string_view anzahlText, std::string_view malText,
                                 std::size_t listLength, std::uint64_t room);

// What is wrong with repeating the newest anzahl records mal times on such a list; empty when
// nothing is.
std::string repetitionProblem(std::uint64_t anzahl, std::uint64_t mal, std::size_t listLength,
                              std::uint64_t room);
