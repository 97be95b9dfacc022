#pragma once

// The name under which standard input is read as a command file, from where it stands.
inline constexpr const char* kStandardInputName = "-";
