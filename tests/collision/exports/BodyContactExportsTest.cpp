// Body-to-body contact as a host sets it up: each soft body object carries a body collider
// (type id 6) made of its surface triangles.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "norvik_engine.h"
#include "norvik_fixtures/BodyFixtures.h"
#include "norvik_fixtures/Scenes.h"
#include "norvik_fixtures/Skeletons.h"

using namespace NorvikFixtures;

namespace {

// Drops one lattice onto another resting on the ground (y = 0) and returns the lowest node of
// the upper one after two seconds.
float UpperBodyLowestNode(bool withColliders) {
    World world;
    world.AddDefaultMaterial();
    LatticeOptions options;
    const Skeleton skeleton = MakeLattice(options);
    SkeletonHandle handle(skeleton);
    std::vector<int32_t> surface = NorvikTest::LatticeSurface(options);
    d_nodes_collider_comp_data collider{withColliders ? static_cast<int32_t>(surface.size() / 3) : 0, 0,
                                        surface.data()};
    const int n = static_cast<int>(skeleton.Nodes.size());
    SoftBodyExchange lower(handle.get(), n, {0, 0.01f, 0});
    SoftBodyExchange upper(handle.get(), n, {0.2f, 1.0f, 0.3f});
    int32_t ids[2] = {1, 2};
    SoftBodyExchange* bodies[2] = {&lower, &upper};
    for (int b = 0; b < 2; ++b) {
        RecordList list;
        list.Add(0, &ids[b]);
        list.Add(1, &bodies[b]->record);
        list.Add(6, &collider);
        NorvikClearLastError();
        SortData(NORVIK_CMD_ADD_OBJECT, list.Data());
        EXPECT_STREQ(NorvikGetLastError(), "");
    }
    world.Start();
    world.Frames(120);
    float lowest = upper.positions[0].y;
    for (const auto& p : upper.positions) {
        lowest = std::min(lowest, p.y);
    }
    return lowest;
}

TEST(BodyContactExports, TwoBodiesDroppedOntoEachOtherCollide) {
    // The lower body is 0.5 m tall. With colliders the upper one rests on it; without, it sinks
    // through to the ground.
    EXPECT_GT(UpperBodyLowestNode(true), 0.4f);
    EXPECT_LT(UpperBodyLowestNode(false), 0.1f);
}

TEST(BodyContactExports, ColliderWithoutSoftBodyOrWithBadIndicesIsRefused) {
    World world;
    LatticeOptions options;
    const Skeleton skeleton = MakeLattice(options);
    SkeletonHandle handle(skeleton);
    SoftBodyExchange body(handle.get(), static_cast<int>(skeleton.Nodes.size()), {0, 1, 0});
    std::vector<int32_t> bad = {0, 1, static_cast<int32_t>(skeleton.Nodes.size())};
    d_nodes_collider_comp_data badRecord{1, 0, bad.data()};
    std::vector<int32_t> good = {0, 1, 2};
    d_nodes_collider_comp_data goodRecord{1, 0, good.data()};
    int32_t id = 5;
    struct Case {
        const char* name;
        bool withBody;
        d_nodes_collider_comp_data* record;
        const char* message;
    };
    const Case cases[] = {
        {"no soft body", false, &goodRecord, "no soft body"},
        {"index past the last node", true, &badRecord, "refers to node 30 of 30"},
    };
    for (const Case& c : cases) {
        RecordList list;
        list.Add(0, &id);
        if (c.withBody) {
            list.Add(1, &body.record);
        }
        list.Add(6, c.record);
        NorvikClearLastError();
        SortData(NORVIK_CMD_ADD_OBJECT, list.Data());
        EXPECT_NE(std::string(NorvikGetLastError()).find(c.message), std::string::npos)
            << c.name << ": " << NorvikGetLastError();
    }
    // The engine keeps running.
    world.Start();
    world.Frames(2);
}

} // namespace
