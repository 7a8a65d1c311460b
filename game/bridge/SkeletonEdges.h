// The edges of a binary skeleton as node pairs, read from the same bytes the engine is given
// (little-endian, 64-bit counts: nodes of 22 bytes, then edges of 65 bytes starting with their
// two node indices). The game side needs them only to draw the lattice for debugging.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace NorvikEngine::Bridge {

using EdgeNodes = std::pair<std::int32_t, std::int32_t>;

/// The node pairs of every edge in edge order; empty when the bytes are cut short or an index is
/// outside [0, node count).
std::vector<EdgeNodes> ReadSkeletonEdges(const std::vector<std::uint8_t>& bytes);

} // namespace NorvikEngine::Bridge
