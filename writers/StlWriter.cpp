/*
 * Turns a triangle mesh into binary STL bytes: a fixed header, then equal-sized records in the
 * triangles' order. Two block buffers take turns, one being written while a task fills the other,
 * and the two are joined before they swap. The header must be written first, with a count that
 * matches the triangles, as neither function checks the other.
 */
#include "writers/StlWriter.h"
#include "platform/StdGaps.h"
#include "writers/WorkerArena.h"

#include <tbb/parallel_for.h>
#include <tbb/task_group.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <string_view>
#include <vector>

namespace {

constexpr std::string_view kTitle = "Zozazurozi drawing, binary STL, millimetres";

// Nothing checks the bounds, so the puts must add up to N at most: 80 + 4 for the header, 12
// floats and 2 zeros for a facet.
template<std::size_t N> class ByteBuffer
{
public:
    void putU32(std::uint32_t value)
    {
        // Shifting gives the low byte first on any host: 0x01020304 becomes 04 03 02 01.
        for (int i = 0; i < 4; ++i) {
            bytes_[size_++] = static_cast<char>((value >> (8 * i)) & 0xFFu);
        }
    }

    void putFloat(float value) { putU32(zoz::bit_cast<std::uint32_t>(value)); }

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
    void copyTo(char* to) const { std::copy(bytes_.data(), bytes_.data() + size_, to); }

private:
    std::array<char, N> bytes_ {};
    std::streamsize size_ = 0;
};

} // namespace

void writeStlHeader(std::ostream& out, std::uint32_t facetCount)
{
    ByteBuffer<kStlHeaderBytes> header;
    header.putText(kTitle);
    // The title must stay within 80 characters, or this unsigned difference wraps; 43 characters
    // leave 37 zeros.
    header.putZeros(80 - kTitle.size());
    header.putU32(facetCount);
    header.writeTo(out);
}

void writeStlTriangles(std::ostream& out, const std::vector<std::array<float, 3>>& vertices,
                       const std::vector<std::array<std::uint32_t, 3>>& triangles)
{
    // Facets are put into records a block at a time, the records of a block in parallel, and
    // each block written at once while the next is being made.
    constexpr std::size_t kBlockFacets = 1 << 14;
    std::array<std::vector<char>, 2> blocks;
    const auto make = [&](std::size_t from, std::vector<char>& block) {
        const std::size_t to = std::min(triangles.size(), from + kBlockFacets);
        block.resize((to - from) * kStlFacetBytes);
        tbb::parallel_for(from, to, [&](std::size_t i) {
            const auto& t = triangles[i];
            const auto& a = vertices[t[0]];
            const auto& b = vertices[t[1]];
            const auto& c = vertices[t[2]];
            // Widened before subtracting, so that the edges of tiny triangles are not rounded to
            // float.
            const double ux = double(b[0]) - a[0], uy = double(b[1]) - a[1],
                         uz = double(b[2]) - a[2];
            const double vx = double(c[0]) - a[0], vy = double(c[1]) - a[1],
                         vz = double(c[2]) - a[2];
            double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
            const double n = std::sqrt(nx * nx + ny * ny + nz * nz);
            // A triangle without area keeps a zero normal instead of dividing by zero.
            if (n > 0) {
                nx /= n;
                ny /= n;
                nz /= n;
            }
            ByteBuffer<kStlFacetBytes> record;
            record.putFloat(float(nx));
            record.putFloat(float(ny));
            record.putFloat(float(nz));
            for (const auto* corner : { &a, &b, &c }) {
                for (const float f : *corner) {
                    record.putFloat(f);
                }
            }
            record.putZeros(2);
            // Each facet has its own slot, so the parallel tasks need no lock.
            record.copyTo(block.data() + (i - from) * kStlFacetBytes);
        });
    };
    withinWorkerBudget(2 * kBlockFacets * kStlFacetBytes, [&] {
        if (triangles.empty()) {
            return;
        }
        make(0, blocks[0]);
        // With 40000 triangles, block 0 is written while facets 16384 to 32767 go into block 1;
        // then block 0 is refilled with the last 7232, and the third pass starts no task.
        for (std::size_t from = 0, k = 0; from < triangles.size(); from += kBlockFacets, ++k) {
            const std::size_t next = from + kBlockFacets;
            tbb::task_group making;
            if (next < triangles.size()) {
                making.run([&, next, k] { make(next, blocks[(k + 1) % 2]); });
            }
            // The next block is waited for also when writing fails, so that no task outlives
            // the blocks.
            try {
                out.write(blocks[k % 2].data(), std::streamsize(blocks[k % 2].size()));
            } catch (...) {
                making.wait();
                throw;
            }
            // The next pass writes the block this task fills, so it must be complete by then.
            making.wait();
        }
    });
}
