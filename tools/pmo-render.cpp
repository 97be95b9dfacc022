#include "tools/PmoRender.h"
#include "tools/StandardStreams.h"

#include <csignal>
#include <iostream>

int main(int argc, char* argv[])
{
    // Past a file-size limit a write fails with EFBIG and is reported like any failed write.
    std::signal(SIGXFSZ, SIG_IGN);
    holdClosedStandardStreams();
    return pmoRenderMain(argc, argv, std::cout, std::cerr);
}
