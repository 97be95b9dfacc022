#include "files/DeviceReadWait.h"
#include "tools/PmoRender.h"
#include "tools/StandardStreams.h"

#include <csignal>
#include <iostream>

int main(int argc, char* argv[])
{
    // Past a file-size limit a write fails with EFBIG and is reported like any failed write.
    std::signal(SIGXFSZ, SIG_IGN);
    // A reader that stops early makes the write fail with EPIPE, reported like any other.
    std::signal(SIGPIPE, SIG_IGN);
    // A FIFO is waited for as cat waits for it.
    setSpecialFileWait(-1);
    holdClosedStandardStreams();
    return pmoRenderMain(argc, argv, std::cout, std::cerr);
}
