/*
 * Extracts the two node indices of every edge from a binary skeleton: an 8-byte node count,
 * 22-byte nodes, an 8-byte edge count and 65-byte edges that begin with the indices. Data that
 * does not fit gives an empty list, never a partial one.
 */
#include "bridge/SkeletonEdges.h"

#include <cstring>

namespace NorvikEngine::Bridge {

namespace {
constexpr std::uint64_t kNodeBytes = 22;
constexpr std::uint64_t kEdgeBytes = 65;

template <class T> bool Read(const std::vector<std::uint8_t>& bytes, std::uint64_t at, T& out) {
    // Comparing the offset first keeps the unsigned subtraction from wrapping.
    if (at > bytes.size() || bytes.size() - at < sizeof(T))
        return false;
    std::memcpy(&out, bytes.data() + at, sizeof(T));
    return true;
}
} // namespace

std::vector<EdgeNodes> ReadSkeletonEdges(const std::vector<std::uint8_t>& bytes) {
    std::uint64_t nodes = 0, edges = 0;
    // Dividing the size, not multiplying the count, keeps a huge count from overflowing.
    if (!Read(bytes, 0, nodes) || nodes > bytes.size() / kNodeBytes)
        return {};
    // Two nodes put the edge count at byte 52 and the first edge at 60.
    const std::uint64_t edgesAt = 8 + nodes * kNodeBytes;
    if (!Read(bytes, edgesAt, edges) || edges > (bytes.size() - edgesAt) / kEdgeBytes)
        return {};
    std::vector<EdgeNodes> out;
    out.reserve(static_cast<std::size_t>(edges));
    for (std::uint64_t e = 0; e < edges; ++e) {
        EdgeNodes pair{};
        const std::uint64_t at = edgesAt + 8 + e * kEdgeBytes;
        if (!Read(bytes, at, pair.first) || !Read(bytes, at + 4, pair.second))
            return {};
        const auto n = static_cast<std::int64_t>(nodes);
        if (pair.first < 0 || pair.second < 0 || pair.first >= n || pair.second >= n)
            return {};
        out.push_back(pair);
    }
    return out;
}

} // namespace NorvikEngine::Bridge
