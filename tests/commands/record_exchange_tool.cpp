// Writes or checks the exchanged command list, for a build of another architecture to test
// against: record_exchange_tool write FILE | record_exchange_tool check FILE.

#include "tests/commands/RecordExchange.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 3 || (std::strcmp(argv[1], "write") != 0 && std::strcmp(argv[1], "check") != 0)) {
        std::fprintf(stderr, "usage: record_exchange_tool write|check FILE\n");
        return 2;
    }
    try {
        if (std::strcmp(argv[1], "write") == 0) {
            writeExchangedRecords(argv[2]);
            return 0;
        }
        const std::string problems = checkExchangedRecords(argv[2]);
        std::fputs(problems.c_str(), stderr);
        return problems.empty() ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "record_exchange_tool: %s\n", e.what());
        return 1;
    }
}
