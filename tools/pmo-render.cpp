#include "tools/PmoRender.h"

#include <iostream>

int main(int argc, char* argv[])
{
    return pmoRenderMain(argc, argv, std::cout, std::cerr);
}
