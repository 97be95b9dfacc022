#include "writers/StlWriter.h"

#include <array>
#include <bit>
#include <string_view>

namespace {

constexpr std::string_view kTitle = "Zozazurozi drawing, binary STL, millimetres";

template<std::size_t N> class ByteBuffer
{
public:
    void putU32(std::uint32_t value)
    {
        for (int i = 0; i < 4; ++i) {
            bytes_[size_++] = static_cast<char>((value >> (8 * i)) & 0xFFu);
        }
    }

    void putFloat(float value) { putU32(std::bit_cast<std::uint32_t>(value)); }

    void putZeros(std::size_t n)
    {
        for (std::size_t i = 0; i < n; ++i) {
            bytes_[size_++] = 0;
        }
    }

    void putText(std::string_view text)
    {
        for (const char c : text) {
            bytes_[size_++] = c;
        }
    }

    void writeTo(std::ostream& out) const { out.write(bytes_.data(), size_); }

private:
    std::array<char, N> bytes_ {};
    std::streamsize size_ = 0;
};

} // namespace

void writeStlHeader(std::ostream& out, std::uint32_t facetCount)
{
    ByteBuffer<kStlHeaderBytes> header;
    header.putText(kTitle);
    header.putZeros(80 - kTitle.size());
    header.putU32(facetCount);
    header.writeTo(out);
}

void writeStlFacets(std::ostream& out, std::span<const StlFacet> facets)
{
    for (const StlFacet& facet : facets) {
        ByteBuffer<kStlFacetBytes> record;
        for (const float f : facet.normal) {
            record.putFloat(f);
        }
        for (const auto& corner : facet.corners) {
            for (const float f : corner) {
                record.putFloat(f);
            }
        }
        record.putZeros(2);
        record.writeTo(out);
    }
}
