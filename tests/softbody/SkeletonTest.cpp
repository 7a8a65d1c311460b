/*
 * Checks a repeating-key XOR on byte vectors and the binary skeleton reader, which must refuse
 * impossible counts and accept any non-zero byte as true.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>

#include "norvik_fixtures/Skeletons.h"
#include "softbody/SkeletonFormat.h"

namespace {

using namespace NorvikEngine;

TEST(XORCipher, RepeatsTheKeyAndIsItsOwnInverse) {
    const std::vector<uint8_t> input = {0x00, 0xFF, 0x10, 0x20, 0x30};
    const std::vector<uint8_t> key = {0x0F, 0xF0};
    std::vector<uint8_t> scrambled;
    XORCipher(input, scrambled, key);
    // The two key bytes alternate: the third byte, 0x10, meets 0x0F again and gives 0x1F, and the
    // fourth, 0x20, meets 0xF0 and gives 0xD0.
    EXPECT_EQ(scrambled, (std::vector<uint8_t>{0x0F, 0x0F, 0x1F, 0xD0, 0x3F}));
    std::vector<uint8_t> back = {1, 2, 3, 4, 5, 6, 7, 8}; // resized to the input
    XORCipher(scrambled, back, key);
    EXPECT_EQ(back, input);
    // An empty key has no byte to repeat, so it is refused.
    EXPECT_THROW(XORCipher(input, back, {}), std::invalid_argument);
}

TEST(SkeletonBinary, HostileCountsAreRefusedBeforeAllocating) {
    // A node count that would need exabytes, followed by nothing.
    std::vector<uint8_t> data(40, 0);
    const uint64_t huge = 0x0FFFFFFFFFFFFFFFull;
    std::memcpy(data.data(), &huge, sizeof huge);
    SB_Config config;
    EXPECT_FALSE(ReadSkeletonBinary(data.data(), data.size(), config));
    // Edge and shock counts likewise.
    std::vector<uint8_t> edges(40, 0);
    // The edge count follows the 8-byte node count, which stays zero here, so the reader gets past
    // the nodes.
    std::memcpy(edges.data() + 8, &huge, sizeof huge);
    EXPECT_FALSE(ReadSkeletonBinary(edges.data(), edges.size(), config));
}

TEST(SkeletonBinary, NonZeroBoolBytesReadAsTrue) {
    NorvikFixtures::Skeleton s;
    s.Nodes.resize(1);
    s.Nodes[0].CanMove = false;
    std::vector<uint8_t> data = s.ToBinary();
    // Skips the 8-byte node count and the 16 bytes of node 0 that precede the flag.
    data[8 + 16] = 0x7F; // CanMove byte of node 0
    SB_Config config;
    ASSERT_TRUE(ReadSkeletonBinary(data.data(), data.size(), config));
    EXPECT_TRUE(config.Nodes[0].CanMove);
    // Written back, it is a canonical 1.
    EXPECT_EQ(WriteSkeletonBinary(config)[8 + 16], 1);
}

} // namespace
