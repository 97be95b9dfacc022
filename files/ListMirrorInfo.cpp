/*
 * Packs the companion's figures into 48 bytes, unpacks them again and computes the terms by which
 * a mirror's records are recognised. Encoding puts the fields at fixed offsets and computes the
 * check last, over all the bytes before it. Decoding tests size, magic and check before it takes a
 * field, so a torn or foreign file yields nothing.
 */
#include "files/ListMirrorInfo.h"

#include "commands/RecordImage.h"

#include <cstring>

namespace {

constexpr std::array<unsigned char, 8> kMagic = { 'Z', 'O', 'Z', 'M', 'I', 'R', 'R', '1' };
constexpr std::size_t kCountAt = 8;
constexpr std::size_t kTotalAt = 16;
constexpr std::size_t kSumAt = 24;
constexpr std::size_t kChangedAt = 32;
constexpr std::size_t kFlagsAt = 40;
// The check covers the 44 bytes before it, eleven 32-bit words, and its own four bytes end the 48.
constexpr std::size_t kCheckAt = 44;
constexpr std::uint32_t kClearedFlag = 1;

// A well-mixing step (splitmix64's finaliser).
std::uint64_t mix(std::uint64_t x)
{
    x ^= x >> 30;
    x *= 0xbf58476d1ce4e5b9ULL;
    x ^= x >> 27;
    x *= 0x94d049bb133111ebULL;
    x ^= x >> 31;
    return x;
}

// Low byte first whatever the machine's own order: 258 becomes 2, 1 and six zeros.
void put64(unsigned char* p, std::uint64_t v)
{
    for (int i = 0; i < 8; ++i)
        p[i] = static_cast<unsigned char>(v >> (8 * i));
}

void put32(unsigned char* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<unsigned char>(v >> (8 * i));
}

std::uint64_t get64(const unsigned char* p)
{
    std::uint64_t v = 0;
    for (int i = 7; i >= 0; --i)
        v = (v << 8) | p[i];
    return v;
}

std::uint32_t get32(const unsigned char* p)
{
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | p[i];
    return v;
}

// Guards the companion's own bytes against a torn write.
std::uint32_t checkOf(const unsigned char* bytes)
{
    std::uint64_t h = 0;
    for (std::size_t i = 0; i < kCheckAt; i += 4)
        h = mix(h ^ get32(bytes + i));
    return static_cast<std::uint32_t>(h);
}

} // namespace

std::array<unsigned char, kListMirrorInfoSize> encodeListMirrorInfo(const ListMirrorInfo& info)
{
    std::array<unsigned char, kListMirrorInfoSize> bytes {};
    std::memcpy(bytes.data(), kMagic.data(), kMagic.size());
    put64(bytes.data() + kCountAt, info.count);
    put64(bytes.data() + kTotalAt, info.total);
    put64(bytes.data() + kSumAt, info.sum);
    put64(bytes.data() + kChangedAt, static_cast<std::uint64_t>(info.changed));
    put32(bytes.data() + kFlagsAt, info.cleared ? kClearedFlag : 0);
    put32(bytes.data() + kCheckAt, checkOf(bytes.data()));
    return bytes;
}

std::optional<ListMirrorInfo> decodeListMirrorInfo(const unsigned char* bytes, std::size_t size)
{
    // The size is compared first, because the other two tests read as far as byte 47.
    if (size != kListMirrorInfoSize || std::memcmp(bytes, kMagic.data(), kMagic.size()) != 0
        || get32(bytes + kCheckAt) != checkOf(bytes))
        return std::nullopt;
    const std::uint32_t flags = get32(bytes + kFlagsAt);
    if ((flags & ~kClearedFlag) != 0)
        return std::nullopt;
    ListMirrorInfo info;
    info.count = get64(bytes + kCountAt);
    info.total = get64(bytes + kTotalAt);
    info.sum = get64(bytes + kSumAt);
    info.changed = static_cast<std::int64_t>(get64(bytes + kChangedAt));
    info.cleared = (flags & kClearedFlag) != 0;
    // The mirror holds the first count of the list's total commands, so a count of 5 with a total
    // of 3 contradicts itself.
    if (info.total < info.count)
        return std::nullopt;
    return info;
}

std::uint64_t recordSumTerm(std::uint64_t index, const unsigned char* image)
{
    // Without the constant, index 0 would start from mix(0), which is 0, and an image of zero
    // bytes there would add nothing to the sum.
    std::uint64_t h = mix(index + 0x9e3779b97f4a7c15ULL);
    for (std::size_t at = 0; at < kRecordSize; at += 8)
        h = mix(h ^ get64(image + at));
    return h;
}

std::string listMirrorInfoPath(const std::string& mirrorPath)
{
    return mirrorPath + ".info";
}
