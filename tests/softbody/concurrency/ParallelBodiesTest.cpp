// Several soft bodies stepped in parallel on the worker pool, with their frames published while
// the game thread reads the exchange buffers: the same world run twice gives the same bits.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "norvik_fixtures/Scenes.h"

namespace {

using namespace NorvikFixtures;

std::vector<norvik_float3> RunWorld(int bodies, int frames) {
    const Skeleton skeleton = SmallCarSkeleton();
    SkeletonHandle handle(skeleton);
    auto terrain = BumpyTerrain();
    std::vector<std::unique_ptr<SoftBodyExchange>> exchange;
    std::vector<norvik_float3> all;
    {
        World world;
        world.AddYard(*terrain);
        for (int i = 0; i < bodies; ++i) {
            exchange.push_back(std::make_unique<SoftBodyExchange>(
                handle.get(), static_cast<int>(skeleton.Nodes.size()),
                norvik_float3{-9.0f + 6.0f * static_cast<float>(i), 1.0f, 0.5f}));
            EXPECT_TRUE(world.AddSoftBody(*exchange.back(), 100 + i)) << NorvikGetLastError();
        }
        world.Start();
        for (int f = 0; f < frames; ++f) {
            world.Frame();
        }
        ConvertValue(0.0165f); // the last job's results
        for (const auto& body : exchange) {
            all.insert(all.end(), body->positions.begin(), body->positions.end());
        }
    }
    return all;
}

TEST(ParallelBodies, RepeatedRunsGiveIdenticalPositions) {
    const std::vector<norvik_float3> first = RunWorld(4, 40);
    const std::vector<norvik_float3> second = RunWorld(4, 40);
    ASSERT_EQ(first.size(), second.size());
    EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof(norvik_float3)), 0);
}

} // namespace
