#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>

// Compares two long texts (a drawing as SVG or Logo, a listing) and on a difference reports only
// where they part and a little of each around it, not megabytes of both.
inline std::string shortExcerpt(std::string_view text, std::size_t at)
{
    constexpr std::size_t kBefore = 40;
    constexpr std::size_t kAfter = 60;
    const std::size_t from = at > kBefore ? at - kBefore : 0;
    const std::string_view piece = text.substr(std::min(from, text.size()), kBefore + kAfter);
    std::string shown = from > 0 ? "…" : "";
    for (const char c : piece) {
        if (c == '\n') {
            shown += "\\n";
        } else if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", static_cast<unsigned char>(c));
            shown += escaped;
        } else {
            shown += c;
        }
    }
    if (from + piece.size() < text.size())
        shown += "…";
    return shown;
}

inline ::testing::AssertionResult sameText(std::string_view expected, std::string_view actual)
{
    if (expected == actual)
        return ::testing::AssertionSuccess();
    const auto parted
        = std::mismatch(expected.begin(), expected.end(), actual.begin(), actual.end());
    const auto at = static_cast<std::size_t>(parted.first - expected.begin());
    return ::testing::AssertionFailure()
        << "texts differ from offset " << at << " (expected " << expected.size() << " bytes, got "
        << actual.size() << ")\n  expected: " << shortExcerpt(expected, at)
        << "\n  actual:   " << shortExcerpt(actual, at);
}
