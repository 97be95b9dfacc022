#pragma once

#include "turtle/Vektor.h"

// The view turtle's axes and position before a picture's angles turn it: those of a fresh view,
// or those a window's view has been turned to.
struct ViewAxes
{
    tvektor richtung { 1, 0, 0 };
    tvektor links { 0, 1, 0 };
    tvektor oben { 0, 0, 1 };
    tvektor pos { 0, 0, 0 };
};
