#pragma once

// A point or direction in 3D space.
struct tvektor
{
    double x, y, z;
};
