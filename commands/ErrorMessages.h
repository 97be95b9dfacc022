#pragma once

#include <array>
#include <cstdint>
#include <string_view>

// The messages of the window's error codes (`fehler`): 1 and 2 from command entry, 3 and 4 from
// the file commands. Every front end shows these, in a box captioned "Fehler".
inline constexpr std::array<std::string_view, 5> kErrorMessages = {
    "",
    "Allgemeiner Eingabefehler!",
    "Die Eingabe liegt außerhalb des zulässigen Wertebereichs!",
    "Datei nicht vorhanden oder falsches Dateiformat!",
    "Unzulässiger Dateiname!",
};

// The message of an error code; empty for 0 and for a code without one.
constexpr std::string_view errorMessage(std::int32_t code)
{
    return code >= 1 && code < static_cast<std::int32_t>(kErrorMessages.size())
        ? kErrorMessages[static_cast<std::size_t>(code)]
        : std::string_view {};
}
