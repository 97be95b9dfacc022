#pragma once

#include <cstddef>
#include <string>

// The program's number format: general format with at most 15 significant digits, fixed notation
// for magnitudes in [1e-4, 1e15), otherwise "1E-5" style; "INF", "-INF", "NAN" for the rest.
std::string formatNumber(double value, char decimalSeparator);

// Room for the longest text of a number, "-0.000123456789012345" or "-1.23456789012345E-308".
inline constexpr std::size_t kNumberTextCapacity = 32;

// Writes formatNumber's text to out, which has room for kNumberTextCapacity characters, and
// returns the end of the text: for callers that format many numbers.
char* writeNumber(char* out, double value, char decimalSeparator);
