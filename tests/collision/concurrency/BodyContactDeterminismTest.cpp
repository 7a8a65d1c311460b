// Three soft bodies piled on each other, stepped on worker pools of 1, 2 and 8 threads: body
// contact writes across bodies during the parallel late phase, yet every run must end with the
// same bits in every node position.
#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "app/Object.h"
#include "app/ThreadPool.h"
#include "collision/CollisionManager.h"
#include "collision/NodesColliderComponent.h"
#include "norvik_fixtures/BodyFixtures.h"
#include "norvik_fixtures/Scenes.h"
#include "softbody/SoftBodyComponent.h"
#include "softbody/SoftBodyInit.h"

namespace {

struct SceneResult {
    std::vector<uint32_t> bits; // every node position of every body, as float bits
    int bodyContacts = 0;       // node contacts seen at the end of the run
    float topLowest = 0;        // lowest node of the top body, m
};

SceneResult Simulate(int workers, int steps) {
    NorvikFixtures::LatticeOptions options;
    options.nx = 3;
    options.ny = 2;
    options.nz = 3;
    options.sx = options.sy = options.sz = 0.5f;
    const auto skeleton = NorvikFixtures::MakeLattice(options);
    NorvikFixtures::SkeletonHandle handle(skeleton);
    std::vector<int32_t> surface = NorvikTest::LatticeSurface(options);
    d_nodes_collider_comp_data colliderRecord{static_cast<int32_t>(surface.size() / 3), 0, surface.data()};

    // A resting body, one dropped straight onto it, one dropped onto its edge from the side.
    const norvik_float3 origins[3] = {{0, 0.01f, 0}, {0.1f, 0.8f, 0.05f}, {0.9f, 1.6f, 0.3f}};
    std::vector<std::unique_ptr<NorvikFixtures::SoftBodyExchange>> exchanges;
    std::vector<std::shared_ptr<Object>> objects;
    for (int b = 0; b < 3; ++b) {
        exchanges.push_back(std::make_unique<NorvikFixtures::SoftBodyExchange>(
            handle.get(), static_cast<int>(skeleton.Nodes.size()), origins[b]));
        auto object = std::make_shared<Object>();
        object->id = b + 1;
        NorvikEngine::init_SoftBodyComponent(object, exchanges.back()->record);
        NorvikEngine::init_NodesColliderComponent(object, &colliderRecord);
        objects.push_back(object);
    }
    for (auto& object : objects) {
        object->Start();
    }

    Utils::ThreadPool pool(workers);
    std::vector<std::function<void()>> physics, late;
    for (auto& object : objects) {
        physics.emplace_back([object] { object->PhysicsUpdate(); });
        late.emplace_back([object] { object->LatePhysicsUpdate(); });
    }
    for (int s = 0; s < steps; ++s) {
        pool.Parallelize(physics);
        pool.Parallelize(late);
        App::ApplyBodyContacts();
    }

    SceneResult run;
    run.topLowest = 1e9f;
    for (size_t b = 0; b < objects.size(); ++b) {
        auto body = objects[b]->GetComponents<NorvikEngine::SoftBodyComponent>()[0];
        for (const auto& node : body->nodes) {
            for (float c : {node.position.x, node.position.y, node.position.z}) {
                uint32_t u = 0;
                std::memcpy(&u, &c, sizeof u);
                run.bits.push_back(u);
            }
            run.bodyContacts += node.body_contact ? 1 : 0;
            if (b == 1) {
                run.topLowest = std::min(run.topLowest, node.position.y);
            }
        }
    }
    for (auto& object : objects) {
        object->Destroy();
    }
    App::DisposeCollisionManager();
    return run;
}

TEST(BodyContactDeterminism, SameBitsForOneTwoAndEightWorkers) {
    const int steps = 40 * 33; // 40 frames: the bodies fall, meet and settle
    const SceneResult one = Simulate(1, steps);
    ASSERT_GT(one.bodyContacts, 0) << "the scene must actually be in contact";
    // The second body rests on the first (0.5 m tall) instead of falling through to the ground.
    EXPECT_GT(one.topLowest, 0.4f);
    for (int workers : {2, 8}) {
        const SceneResult other = Simulate(workers, steps);
        EXPECT_EQ(other.bits, one.bits) << workers << " workers";
        EXPECT_EQ(other.bodyContacts, one.bodyContacts) << workers << " workers";
    }
}

} // namespace
