#pragma once

#include <array>
#include <cstdint>
#include <ostream>
#include <vector>

// The most facets a model may have; beyond it many slicers and viewers give up, and the count
// no longer fits every reader's signed 32-bit integer.
inline constexpr std::uint64_t kMaxStlFacets = std::uint64_t { 1 } << 31;

// Size of a binary STL's header and of one facet record, in bytes.
inline constexpr std::size_t kStlHeaderBytes = 84;
inline constexpr std::size_t kStlFacetBytes = 50;

// The 80-byte title and the facet count of a binary STL. The title does not start with
// "solid", which would make some readers take the file for text.
void writeStlHeader(std::ostream& out, std::uint32_t facetCount);

// One facet record per triangle, little-endian, with its unit normal and a zero attribute word.
void writeStlTriangles(std::ostream& out, const std::vector<std::array<float, 3>>& vertices,
                       const std::vector<std::array<std::uint32_t, 3>>& triangles);
