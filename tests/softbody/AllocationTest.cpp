// The step runs 2000 times per simulated second per body: it must not touch the heap. A counting
// replacement of the global allocation functions shows it.
#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>

#include "SoftBodyTestSupport.h"
#include "norvik_fixtures/Skeletons.h"

namespace {
std::atomic<bool> counting{false};
std::atomic<long> allocations{0};

void* Allocate(std::size_t size) {
    if (counting.load(std::memory_order_relaxed)) {
        allocations.fetch_add(1, std::memory_order_relaxed);
    }
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}
} // namespace

void* operator new(std::size_t size) {
    return Allocate(size);
}
void* operator new[](std::size_t size) {
    return Allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
    return operator new(size, tag);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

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
    counting = true;
    auto probe = std::make_unique<int>(1);
    counting = false;
    ASSERT_EQ(allocations.load(), 1);

    allocations = 0;
    counting = true;
    for (int i = 0; i < 33; ++i) {
        t.body->PhysicsUpdate();
    }
    t.body->Sync();
    t.body->BridgeWrite();
    counting = false;

    EXPECT_TRUE(t.edge(0).broken);
    EXPECT_GT(t.hitCount, 0);
    EXPECT_EQ(allocations.load(), 0);
}

} // namespace
} // namespace SoftBodyTest
