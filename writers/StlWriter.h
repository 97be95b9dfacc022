#pragma once

#include "writers/TubeMesh.h"

#include <cstdint>
#include <ostream>
#include <span>

// The most facets a model may have; beyond it many slicers and viewers give up, and the count
// no longer fits every reader's signed 32-bit integer.
inline constexpr std::uint64_t kMaxStlFacets = std::uint64_t { 1 } << 31;

// Size of a binary STL's header and of one facet record, in bytes.
inline constexpr std::size_t kStlHeaderBytes = 84;
inline constexpr std::size_t kStlFacetBytes = 50;

// The 80-byte title and the facet count of a binary STL. The title does not start with
// "solid", which would make some readers take the file for text.
void writeStlHeader(std::ostream& out, std::uint32_t facetCount);

// Facet records, little-endian, with a zero attribute word each.
void writeStlFacets(std::ostream& out, std::span<const StlFacet> facets);
