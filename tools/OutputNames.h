#pragma once

#include "tools/RenderOptions.h"

#include <string>
#include <vector>

// Whether the output is standard output itself: "-" or /dev/stdout.
bool isStandardOutput(const std::string& output);

// The file an input is drawn into: the output itself, or for an output folder FOLDER/NAME.ext
// for the input FILE/NAME.pmo.
std::string outputPathFor(const RenderOptions& options, const std::string& input);

// Every file written for an input: the output, and where the format has one, its material file
// beside it.
std::vector<std::string> outputFilesFor(const RenderOptions& options, const std::string& input);

// Why the run would overwrite something it should not: two inputs that give the same output,
// or an output that is one of the inputs. Empty when every output is a file of its own.
std::string outputCollision(const RenderOptions& options);
