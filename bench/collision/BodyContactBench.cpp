// Cost of the body-contact phase (broad phase, lazy kd-tree, narrow phase, deferred application)
// for bodies pressed together, per step, beside the soft-body step of the same bodies. Sequential
// on one thread, so the figure is the work, not the pool's scheduling.
#include <functional>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "app/Object.h"
#include "collision/CollisionManager.h"
#include "collision/NodesColliderComponent.h"
#include "norvik_fixtures/BodyFixtures.h"
#include "norvik_fixtures/Scenes.h"
#include "softbody/SoftBodyComponent.h"
#include "softbody/SoftBodyInit.h"

namespace {

// Two bench lattices (about 300 nodes each), one resting on the other, settled for a second.
struct PressedPair {
    NorvikFixtures::LatticeOptions options;
    NorvikFixtures::Skeleton skeleton;
    std::unique_ptr<NorvikFixtures::SkeletonHandle> handle;
    std::vector<int32_t> surface;
    d_nodes_collider_comp_data record{};
    std::vector<std::unique_ptr<NorvikFixtures::SoftBodyExchange>> exchanges;
    std::vector<std::shared_ptr<Object>> objects;

    PressedPair() {
        options.nx = 5;
        options.ny = 4;
        options.nz = 15;
        options.sx = options.sy = 0.4f;
        options.sz = 0.3f;
        options.nodeMass = 4;
        skeleton = NorvikFixtures::MakeLattice(options);
        handle = std::make_unique<NorvikFixtures::SkeletonHandle>(skeleton);
        surface = NorvikTest::LatticeSurface(options);
        record = {static_cast<int32_t>(surface.size() / 3), 0, surface.data()};
        const norvik_float3 origins[2] = {{0, 0.01f, 0}, {0.3f, 1.3f, 0.5f}};
        for (int b = 0; b < 2; ++b) {
            exchanges.push_back(std::make_unique<NorvikFixtures::SoftBodyExchange>(
                handle->get(), static_cast<int>(skeleton.Nodes.size()), origins[b]));
            auto object = std::make_shared<Object>();
            object->id = b + 1;
            NorvikEngine::init_SoftBodyComponent(object, exchanges.back()->record);
            NorvikEngine::init_NodesColliderComponent(object, &record);
            objects.push_back(object);
        }
        for (auto& object : objects) {
            object->Start();
        }
        for (int s = 0; s < 2000; ++s) {
            Step();
        }
    }
    ~PressedPair() {
        for (auto& object : objects) {
            object->Destroy();
        }
        App::DisposeCollisionManager();
    }
    void Step() {
        for (auto& object : objects) {
            object->PhysicsUpdate();
        }
        for (auto& object : objects) {
            object->LatePhysicsUpdate();
        }
        App::ApplyBodyContacts();
    }
};

void BM_BodyContact_PressedPairStep(benchmark::State& state) {
    PressedPair pair;
    int contacts = 0;
    for (auto _ : state) {
        pair.Step();
    }
    for (auto& object : pair.objects) {
        for (const auto& node : object->GetComponents<NorvikEngine::SoftBodyComponent>()[0]->nodes) {
            contacts += node.body_contact ? 1 : 0;
        }
    }
    state.counters["nodes_in_contact"] = contacts;
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BodyContact_PressedPairStep);

// The same pair with only the first phase (soft-body step and bounds): the difference to the
// benchmark above is the body-contact phase.
void BM_BodyContact_PressedPairFirstPhaseOnly(benchmark::State& state) {
    PressedPair pair;
    for (auto _ : state) {
        for (auto& object : pair.objects) {
            object->PhysicsUpdate();
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BodyContact_PressedPairFirstPhaseOnly);

} // namespace
