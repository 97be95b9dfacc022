#pragma once

#include <ostream>

// Puts a placeholder on each of the standard descriptors 0, 1 and 2 that is closed, so that no
// file opened later takes its number; reading or writing it fails as the closed one would.
void holdClosedStandardStreams();

// Flushes out; when that or an earlier write failed, tells err and gives status 1, otherwise
// the status given.
int checkedOutput(std::ostream& out, std::ostream& err, int status);
