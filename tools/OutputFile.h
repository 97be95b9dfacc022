#pragma once

#include <string>
#include <string_view>

// Writes an output file whole or not at all: a failure leaves no partial file and an older
// file of that name as it was. Returns the reason of a failure, empty on success.
std::string writeOutputFile(const std::string& path, std::string_view content);
