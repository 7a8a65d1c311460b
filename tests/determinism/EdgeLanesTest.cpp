// The edge pass's vector kernels (8 AVX2 lanes where the processor has them, 4 SSE2 lanes) must
// leave every node and edge exactly as the one-edge-at-a-time path does, through plastic set,
// breaking with destroy groups, bounded edges stiffening, and every edge kind mixed within each
// block of lanes.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "app/Application.h"
#include "app/Object.h"
#include "norvik_fixtures/EdgeRef.h"
#include "norvik_fixtures/Scenes.h"
#include "softbody/SoftBodyComponent.h"

namespace {

using namespace NorvikFixtures;

struct BodyState {
    std::vector<float> values;
    int broken = 0;
};

// A lattice whose edges cycle through the four kinds and fall into destroy groups, dropped from
// 3 m onto bumps and boxes hard enough to dent and tear.
BodyState DropLattice(int lanes) {
    NorvikEngine::SoftBodyComponent::LimitEdgeLanes(lanes);
    LatticeOptions o;
    o.nx = 4;
    o.ny = 3;
    o.nz = 6;
    o.sx = o.sy = o.sz = 0.5f;
    o.nodeMass = 10;
    o.spring = 300000;
    o.damping = 500;
    o.deformLimit = 3000;
    o.strength = 9000;
    o.plasticCoef = 0.3f;
    Skeleton skeleton = MakeLattice(o);
    for (size_t e = 0; e < skeleton.Edges.size(); ++e) {
        NorvikSkeleton::Edge& edge = skeleton.Edges[e];
        const int32_t kinds[] = {0, 1, 0, 3, 0, 2, 0, 0, 1, 0, 0};
        edge.Type = kinds[e % 11];
        // Bounded edges both within and beyond their bounds (no bound: beyond at any stretch).
        edge.Longbound = e % 2 == 0 ? 0.0f : 0.02f;
        edge.Shortbound = e % 3 == 0 ? 0.0f : 0.01f;
        edge.DestroyGroup = static_cast<int32_t>(e % 13);
        edge.IsMaster = e % 17 == 0;
    }
    SkeletonHandle handle(skeleton);
    auto terrain = BumpyTerrain(0.6f);
    BodyState state;
    {
        World world;
        world.AddYard(*terrain);
        SoftBodyExchange body(handle.get(), static_cast<int>(skeleton.Nodes.size()), {1.0f, 3.0f, 2.0f});
        EXPECT_TRUE(world.AddSoftBody(body, 100)) << NorvikGetLastError();
        world.Start();
        world.Frames(90);
        ConvertValue(0.0165f);
        auto component =
            App::GetApp()->GetObject(100)->GetComponents<NorvikEngine::SoftBodyComponent>().at(0);
        for (const NorvikEngine::node_cl& node : component->nodes) {
            for (const float* v : {&node.position.x, &node.velocity.x, &node.force.x}) {
                state.values.insert(state.values.end(), v, v + 3);
            }
        }
        for (int e = 0; e < component->edgeCount; ++e) {
            const EdgeRef edge = EdgeOf(*component, e);
            state.values.insert(state.values.end(),
                                {edge.rest_length, edge.stress, edge.strength, edge.elastic_limit,
                                 edge.compress_limit, edge.stretch_limit});
            state.broken += edge.broken != 0 ? 1 : 0;
        }
        ConvertValue2(0.0165f);
        ConvertValue(0.0165f);
    }
    NorvikEngine::SoftBodyComponent::LimitEdgeLanes(8);
    return state;
}

TEST(EdgeLanes, EveryKernelWidthGivesTheBitsOfTheScalarPath) {
    const BodyState scalar = DropLattice(1);
    ASSERT_GT(scalar.broken, 0) << "the drop must tear edges for the test to cover breaking";
    for (int lanes : {4, 8}) {
        if (lanes > 4 && NorvikEngine::SoftBodyComponent::MaxEdgeLanes() < 8) {
            continue; // no AVX2 here: the limit above already stood at 4
        }
        const BodyState wide = DropLattice(lanes);
        EXPECT_EQ(wide.broken, scalar.broken) << lanes << " lanes";
        ASSERT_EQ(wide.values.size(), scalar.values.size());
        EXPECT_EQ(0,
                  std::memcmp(wide.values.data(), scalar.values.data(), scalar.values.size() * sizeof(float)))
            << lanes << " lanes differ from the scalar path";
    }
}

} // namespace
