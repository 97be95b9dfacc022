#pragma once

// The solid tubes of a printable model, in millimetres.
struct TubeSettings
{
    double scale = 0.25; // millimetres per turtle unit
    double tube = 2; // the tube's diameter
};
