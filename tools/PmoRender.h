#pragma once

#include "commands/Pumoliste_U.h"
#include "tools/ExitStatus.h"
#include "tools/RenderOptions.h"

#include <ostream>
#include <string>

// Reads a command file into the list as the window's "Öffnen" does; on failure returns the
// message for the user (the file's name, then why) and leaves the list as far as it got.
std::string loadCommandFile(const std::string& path, tpumoliste& liste);

// Runs pmo-render with parsed options; help and the listing go to out, messages to err.
int runPmoRender(const RenderOptions& options, std::ostream& out, std::ostream& err);

// Parses the command line and runs it; a usage error gives the usage text on err.
int pmoRenderMain(int argc, const char* const* argv, std::ostream& out, std::ostream& err);
