#pragma once

// Cosine and sine of x radians, each correctly rounded: the double nearest the true value, on
// every compiler, standard library and target alike. NaN for both where x is not finite.
struct CorrectSinCos
{
    double cos;
    double sin;
};

CorrectSinCos correctSinCos(double x);
