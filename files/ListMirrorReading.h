#pragma once

#include "files/ListMirrorInfo.h"
#include "commands/RecordPieces.h"

#include <cstdint>
#include <string>

// A drawing that a mirror file holds, as its companion tells and the file's records confirm.
struct LeftDrawing
{
    enum class State {
        // count records can be restored.
        restorable,
        // The companion vouches for no record.
        empty,
        // No companion of ours, or records that are not the ones it vouches for.
        damaged,
        // More records than maxRecords: nothing of it is read.
        tooLarge,
    };
    State state = State::damaged;
    ListMirrorInfo info;
};

// Checks the mirror file at path against its companion, reading no more than the records the
// companion vouches for, and only when they are at most maxRecords. Changes no file.
LeftDrawing examineLeftDrawing(const std::string& path, std::uint64_t maxRecords);

// Hands the first count records of the mirror file at path to take. Throws EInOutError as the
// command file reader does.
void readLeftDrawing(const std::string& path, std::uint64_t count, const RecordSink& take);
