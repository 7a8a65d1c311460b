// A body thrown at another from far away: while apart, each is stepped alone through whole
// frames; the thrown one must come within the other's reach before it can touch it, so the
// contact is found, no step leaves the reach predicted for its frame, and every pool gives the
// same bits.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/Application.h"
#include "app/Object.h"
#include "collision/NodesColliderComponent.h"
#include "norvik_fixtures/BodyFixtures.h"
#include "norvik_fixtures/Scenes.h"
#include "softbody/SoftBodyComponent.h"

namespace {

using namespace NorvikFixtures;

struct ThrowResult {
    std::vector<uint32_t> bits; // every node position at the end, as float bits
    int64_t escapes = 0;        // steps whose bounds left their frame's reach
    int bodyContacts = 0;       // steps' end states with a node in body contact
    float thrownLowestX = 0;    // lowest x of the thrown body at the end, m
    float restingHighestX = 0;  // highest x of the resting body at the end, m
};

NorvikEngine::SoftBodyComponent& Body(int index) {
    return *App::GetApp()
                ->objects[static_cast<size_t>(index)]
                ->GetComponents<NorvikEngine::SoftBodyComponent>()[0];
}

ThrowResult Throw(int workers, float speed) {
    App::DisposeThreadPool();
    setenv("NORVIK_WORKERS", std::to_string(workers).c_str(), 1);
    App::CreateThreadPool();
    unsetenv("NORVIK_WORKERS");

    LatticeOptions options;
    options.nx = 3;
    options.ny = 2;
    options.nz = 3;
    options.sx = options.sy = options.sz = 0.5f;
    const Skeleton skeleton = MakeLattice(options);
    SkeletonHandle handle(skeleton);
    std::vector<int32_t> surface = NorvikTest::LatticeSurface(options);
    d_nodes_collider_comp_data collider{static_cast<int32_t>(surface.size() / 3), 0, surface.data()};
    const int n = static_cast<int>(skeleton.Nodes.size());

    ThrowResult result;
    {
        World world;
        world.AddDefaultMaterial();
        // Two bodies that meet, and four far off that stay alone while the pair steps with
        // barriers beside them.
        std::vector<std::unique_ptr<SoftBodyExchange>> bodies;
        bodies.push_back(std::make_unique<SoftBodyExchange>(handle.get(), n, norvik_float3{0, 0.01f, 0}));
        bodies.push_back(std::make_unique<SoftBodyExchange>(handle.get(), n, norvik_float3{5, 0.3f, 0}));
        for (int k = 0; k < 4; ++k) {
            bodies.push_back(std::make_unique<SoftBodyExchange>(
                handle.get(), n, norvik_float3{-10, 0.01f, 4.0f * static_cast<float>(k)}));
        }
        int32_t ids[6] = {1, 2, 3, 4, 5, 6};
        for (size_t b = 0; b < bodies.size(); ++b) {
            RecordList list;
            list.Add(0, &ids[b]);
            list.Add(1, &bodies[b]->record);
            list.Add(6, &collider);
            SortData(NORVIK_CMD_ADD_OBJECT, list.Data());
        }
        world.Start();
        ConvertValue(0.0165f);
        for (NorvikEngine::node_cl& node : Body(1).nodes) {
            node.velocity = NorvikEngine::float3(-speed, 0, 0);
        }
        ConvertValue2(0.0165f);
        for (int f = 0; f < 60; ++f) {
            world.Frame();
            ConvertValue(0.0165f);
            for (int b = 0; b < 2; ++b) {
                for (const auto& node : Body(b).nodes) {
                    result.bodyContacts += node.body_contact ? 1 : 0;
                }
            }
            ConvertValue2(0.0165f);
        }
        ConvertValue(0.0165f);
        result.thrownLowestX = 1e9f;
        result.restingHighestX = -1e9f;
        for (int b = 0; b < static_cast<int>(bodies.size()); ++b) {
            const auto& object = App::GetApp()->objects[static_cast<size_t>(b)];
            result.escapes += object->GetComponents<NorvikEngine::NodesColliderComponent>()[0]->reach_escapes;
            for (const auto& node : Body(b).nodes) {
                for (float c : {node.position.x, node.position.y, node.position.z}) {
                    uint32_t u = 0;
                    std::memcpy(&u, &c, sizeof u);
                    result.bits.push_back(u);
                }
                if (b == 0) {
                    result.restingHighestX = std::max(result.restingHighestX, node.position.x);
                } else if (b == 1) {
                    result.thrownLowestX = std::min(result.thrownLowestX, node.position.x);
                }
            }
        }
        ConvertValue2(0.0165f);
    }
    return result;
}

TEST(BodyReach, ThrownBodyMeetsTheRestingOneOnEveryPool) {
    for (float speed : {12.0f, 40.0f}) {
        const ThrowResult one = Throw(1, speed);
        EXPECT_EQ(one.escapes, 0) << speed << " m/s";
        EXPECT_GT(one.bodyContacts, 0) << speed << " m/s: the bodies never touched " << one.thrownLowestX;
        // Pushed along or bounced back, but not through: it stays on its side.
        EXPECT_GT(one.thrownLowestX, one.restingHighestX - 0.1f) << speed << " m/s";
        for (int workers : {2, 8}) {
            const ThrowResult other = Throw(workers, speed);
            EXPECT_EQ(other.bits, one.bits) << speed << " m/s, " << workers << " workers";
        }
    }
}

} // namespace
