#pragma once

#include "commands/Befehl.h"

#include <cstddef>
#include <functional>

// Receives the next records of a drawing, oldest first; they are valid only during the call.
using RecordSink = std::function<void(const tbefehl* records, std::size_t n)>;
// Hands all records of a drawing, oldest first and in pieces, to the sink.
using RecordSource = std::function<void(const RecordSink& take)>;
