#pragma once

// How long reading a pipe, FIFO or device waits for data (or for a writer to appear) before it
// fails, in milliseconds; negative waits as long as it takes. The window must never freeze on a
// special file, so it gives up after a few seconds; a command-line tool waits as cat does.
inline constexpr int kWindowSpecialFileWait = 5000;

int specialFileWait();
void setSpecialFileWait(int milliseconds);
