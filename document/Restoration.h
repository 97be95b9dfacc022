#pragma once

#include "files/ListMirrorInfo.h"

#include <cstdint>
#include <string>

// What "Letzte Zeichnung wiederherstellen" found and did, for the front end's message.
struct Restoration
{
    enum class Outcome {
        // No drawing was there to restore.
        nothing,
        // The drawing "Alles löschen" had cleared is the list's again: info.count records.
        cleared,
        // A drawing left by an ended window was appended: info tells how much of it, and when.
        restored,
        // The left drawing holds more than budget records: nothing was read, and it stays.
        tooLarge,
        // The left drawing at path holds no kept command; it now lies at aside (empty if it
        // could not be moved).
        empty,
        // The left drawing at path is not what its companion vouches for; it lies at aside.
        damaged,
    };

    Outcome outcome = Outcome::nothing;
    ListMirrorInfo info;
    std::uint64_t budget = 0;
    std::string path;
    std::string aside;
};
