// Edges read from binary skeleton bytes: the shipped layout, and bytes that must give no edges
// rather than a wrong lattice.
#include "bridge/SkeletonEdges.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace NorvikEngine::Bridge;

namespace {

/// A binary skeleton of `nodes` zeroed node records and the given edges (other fields zero).
std::vector<std::uint8_t> Skeleton(std::uint64_t nodes, const std::vector<EdgeNodes>& edges) {
    std::vector<std::uint8_t> b(8 + 22 * nodes + 8 + 65 * edges.size() + 8 + 16, 0);
    std::memcpy(b.data(), &nodes, 8);
    const std::uint64_t count = edges.size();
    std::memcpy(b.data() + 8 + 22 * nodes, &count, 8);
    for (std::size_t e = 0; e < edges.size(); ++e) {
        std::uint8_t* at = b.data() + 8 + 22 * nodes + 8 + 65 * e;
        std::memcpy(at, &edges[e].first, 4);
        std::memcpy(at + 4, &edges[e].second, 4);
    }
    return b;
}

TEST(SkeletonEdges, ReadsEveryEdgesNodePairInOrder) {
    const std::vector<EdgeNodes> edges = {{0, 1}, {1, 2}, {2, 0}};
    EXPECT_EQ(ReadSkeletonEdges(Skeleton(3, edges)), edges);
}

TEST(SkeletonEdges, DamagedBytesGiveNoEdges) {
    auto cut = Skeleton(3, {{0, 1}, {1, 2}});
    cut.resize(8 + 22 * 3 + 8 + 65 + 10); // the second edge is cut short
    auto huge = Skeleton(3, {{0, 1}});
    const std::uint64_t tooMany = 1ull << 60;
    std::memcpy(huge.data(), &tooMany, 8);
    const struct {
        const char* what;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"cut inside the edges", cut},
        {"a node count larger than the bytes", huge},
        {"a node index past the nodes", Skeleton(3, {{0, 3}})},
        {"a negative node index", Skeleton(3, {{-1, 2}})},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(ReadSkeletonEdges(c.bytes).empty()) << c.what;
}

} // namespace
