#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

// What a list's mirror file holds, kept in a small companion file beside it (the mirror's name
// with ".info"), so that the mirror stays a plain command file. A later start restores only the
// records the companion vouches for: count of them, with their sum, which random or foreign
// bytes do not match.
struct ListMirrorInfo
{
    // Records at the start of the mirror that belong to the drawing.
    std::uint64_t count = 0;
    // Commands the list held at the companion's last update: more than count where the mirror
    // could not keep every record.
    std::uint64_t total = 0;
    // recordSumTerm summed over those count records, modulo 2^64.
    std::uint64_t sum = 0;
    // When the companion was last written, in seconds since 1970.
    std::int64_t changed = 0;
    // The list was cleared with "Alles löschen": the mirror holds what was cleared.
    bool cleared = false;

    bool operator==(const ListMirrorInfo&) const = default;
};

inline constexpr std::size_t kListMirrorInfoSize = 48;

std::array<unsigned char, kListMirrorInfoSize> encodeListMirrorInfo(const ListMirrorInfo& info);
// The companion's content, or nothing for bytes that are not one (short, foreign or torn).
std::optional<ListMirrorInfo> decodeListMirrorInfo(const unsigned char* bytes, std::size_t size);

// The term one record's 24-byte image at position index (from 0) adds to the sum: the position
// takes part, so that records in another order give another sum.
std::uint64_t recordSumTerm(std::uint64_t index, const unsigned char* image);

// The companion file of the mirror at mirrorPath.
std::string listMirrorInfoPath(const std::string& mirrorPath);
