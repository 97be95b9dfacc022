#pragma once

// Where the three view scroll bars stood at their latest events, in degrees: each turn of the
// view is the difference to the bar's new position.
struct ViewAngles
{
    double x = 0;
    double y = 0;
    double z = 0;
};
