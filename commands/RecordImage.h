#pragma once

#include <cstddef>

// The 24-byte image in which a record leaves the program, little-endian: where each field
// stands. The bytes between the fields are padding, written as zero and ignored on reading.
inline constexpr std::size_t kRecordSize = 24;
inline constexpr std::size_t kBefehlOffset = 0; // 1 byte, the command code
inline constexpr std::size_t kWertOffset = 8; // 8 bytes, IEEE 754 binary64
inline constexpr std::size_t kFarbeOffset = 16; // 4 bytes, the TColor
inline constexpr std::size_t kStiftOffset = 20; // 1 byte, nonzero for pen down

// The fields lie in order without overlapping, inside the image.
static_assert(kBefehlOffset + 1 <= kWertOffset && kWertOffset + 8 <= kFarbeOffset
              && kFarbeOffset + 4 <= kStiftOffset && kStiftOffset + 1 <= kRecordSize);
