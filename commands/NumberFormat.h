#pragma once

#include <string>

// The program's number format: general format with at most 15 significant digits, fixed notation
// for magnitudes in [1e-4, 1e15), otherwise "1E-5" style; "INF", "-INF", "NAN" for the rest.
std::string formatNumber(double value, char decimalSeparator);
