// The step runs 2000 times per simulated second per body: it must not touch the heap. A counting
// replacement of the global allocation functions shows it.
#include <memory>

#include "norvik_fixtures/CountingAllocator.h"
#include "norvik_fixtures/Skeletons.h"
#include "norvik_fixtures/SoftBodyTestSupport.h"

namespace SoftBodyTest {
namespace {

class Allocation : public AppTest {};

TEST_F(Allocation, StepSyncAndFrameWriteDoNotAllocate) {
    const std::vector<uint8_t> binary = NorvikFixtures::BenchCarSkeleton().ToBinary();
    SB_Config config;
    ASSERT_TRUE(ReadSkeletonBinary(binary.data(), binary.size(), config));
    BodyRig t(config, 1000, 100, {0, 0.05f, 0});
    t.body->Start();
    for (int i = 0; i < 600; ++i) { // fall onto the ground plane
        t.body->PhysicsUpdate();
    }
    int touching = 0;
    for (const node_cl& n : t.body->nodes) {
        touching += n.in_contact ? 1 : 0;
    }
    ASSERT_GT(touching, 0);
    t.edge(0).strength = 0.0f; // breaks inside the counted frame
    t.edge(0).elastic_limit = 0.0f;
    t.edge(0).type = 1;

    // The counter itself sees allocations.
    long before = BenchAllocations::Begin();
    auto probe = std::make_unique<int>(1);
    ASSERT_EQ(BenchAllocations::End() - before, 1);

    before = BenchAllocations::Begin();
    for (int i = 0; i < 33; ++i) {
        t.body->PhysicsUpdate();
    }
    t.body->Sync();
    t.body->BridgeWrite();
    const long stepAllocations = BenchAllocations::End() - before;

    EXPECT_TRUE(t.edge(0).broken);
    EXPECT_GT(t.hitCount, 0);
    EXPECT_EQ(stepAllocations, 0);
}

} // namespace
} // namespace SoftBodyTest
