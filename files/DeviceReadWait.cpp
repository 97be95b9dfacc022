/*
 * Keeps one process-wide wait in milliseconds, starting at the window's limit.
 */
#include "files/DeviceReadWait.h"

namespace {

int limit = kWindowSpecialFileWait;

} // namespace

int specialFileWait()
{
    return limit;
}

void setSpecialFileWait(int milliseconds)
{
    limit = milliseconds;
}
