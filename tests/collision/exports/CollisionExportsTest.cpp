// The collision world as a host sees it: colliders and materials by command, ray casts through
// PhysicsRayCast, and soft bodies coming to rest on static scenery.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "norvik_engine.h"
#include "norvik_fixtures/Scenes.h"
#include "norvik_fixtures/Skeletons.h"

using namespace NorvikFixtures;

namespace {

// A mesh collider record and the buffers it points to.
struct MeshFixture {
    std::vector<norvik_float3> vertices;
    std::vector<int32_t> indices;
    d_mesh_collider_data record{};

    // An upward-facing square at height y over [x0, x1] × [z0, z1].
    MeshFixture(float x0, float x1, float z0, float z1, float y, int32_t material = 0)
        : vertices{{x0, y, z0}, {x1, y, z0}, {x1, y, z1}, {x0, y, z1}}, indices{0, 2, 1, 0, 3, 2} {
        record.scale = {1, 1, 1};
        record.position = {0, 0, 0};
        record.orientation = {0, 0, 0, 1};
        record.material = material;
        record.vertCount = static_cast<int32_t>(vertices.size());
        record.vertBuffer = vertices.data();
        record.trgCount = static_cast<int32_t>(indices.size());
        record.trgBuffer = indices.data();
    }
};

void AddCollider(int32_t id, int32_t type, void* record) {
    d_fobject_data idRecord{id};
    RecordList list;
    list.Add(0, &idRecord);
    list.Add(type, record);
    SortData(NORVIK_CMD_ADD_STATIC_COLLIDER, list.Data());
}

RayCastResult Cast(norvik_float3 origin, norvik_float3 direction, float maxDistance) {
    const norvik_ray ray{origin, direction};
    return PhysicsRayCast(&ray, maxDistance);
}

TEST(CollisionExports, RayCastReportsBoxIdTriangleMinusOneAndZeroesOnMiss) {
    World world;
    NorvikClearLastError();
    world.AddDefaultMaterial();
    world.AddBox(Box({5.5f, 1, 5.5f}, {1, 1, 1}), 4242);
    MeshFixture floor(20, 30, 20, 30, 1.0f);
    AddCollider(77, 15, &floor.record);
    ASSERT_STREQ(NorvikGetLastError(), "");

    const RayCastResult box = Cast({5.5f, 10, 5.5f}, {0, -1, 0}, 20);
    EXPECT_EQ(box.hit, 1);
    EXPECT_EQ(box.id, 4242);
    EXPECT_EQ(box.distance, 8.0f);
    EXPECT_EQ(box.point.y, 2.0f);

    const RayCastResult tri = Cast({25, 10, 25}, {0, -1, 0}, 20);
    EXPECT_EQ(tri.hit, 1);
    EXPECT_EQ(tri.id, -1);
    EXPECT_EQ(tri.normal.y, 1.0f);

    const RayCastResult miss = Cast({50, 10, 50}, {0, -1, 0}, 20);
    const unsigned char zeros[sizeof(RayCastResult)] = {};
    EXPECT_EQ(std::memcmp(&miss, zeros, sizeof zeros), 0);
    EXPECT_EQ(sizeof(RayCastResult), 36u);

    // Removal by command: the box is gone, the mesh is not.
    int32_t boxId = 4242;
    SortData(NORVIK_CMD_REMOVE_STATIC_COLLIDER, &boxId);
    EXPECT_EQ(Cast({5.5f, 10, 5.5f}, {0, -1, 0}, 20).hit, 0);
    EXPECT_EQ(Cast({25, 10, 25}, {0, -1, 0}, 20).hit, 1);
}

TEST(CollisionExports, BadColliderRecordsAreReportedAndAddNothing) {
    World world;
    struct Case {
        const char* name;
        int32_t type;
        const char* message;
    };
    MeshFixture bad(20, 30, 20, 30, 1.0f);
    bad.indices[5] = 9; // past the four vertices
    d_box_collider_data box = Box({0, 0, 0}, {1, 1, 1});
    const Case cases[] = {
        {"unknown type id", 3, "Undefined type cast!"},
        {"mesh index out of range", 15, "vertex 9"},
    };
    for (const Case& c : cases) {
        NorvikClearLastError();
        AddCollider(5, c.type, c.type == 15 ? static_cast<void*>(&bad.record) : static_cast<void*>(&box));
        EXPECT_NE(std::string(NorvikGetLastError()).find(c.message), std::string::npos)
            << c.name << ": " << NorvikGetLastError();
    }
    // Neither registered anything: the bad mesh's first (valid) triangle is not there either.
    EXPECT_EQ(Cast({21, 10, 29}, {0, -1, 0}, 20).hit, 0);
    EXPECT_EQ(Cast({0, 10, 0}, {0, -1, 0}, 20).hit, 0);
}

// Drops the small lattice onto a surface of height `top` and returns its node heights after it
// had time to settle, with the largest height change over the last 20 frames.
struct Settled {
    float lowest = 0, highest = 0, drift = 0;
    int hits = 0;
    int material = -1;
};

Settled DropOnto(World& world, float top, float x, float z) {
    LatticeOptions options;
    const Skeleton skeleton = MakeLattice(options);
    SkeletonHandle handle(skeleton);
    SoftBodyExchange body(handle.get(), static_cast<int>(skeleton.Nodes.size()), {x, top + 0.3f, z});
    EXPECT_TRUE(world.AddSoftBody(body, 1)) << NorvikGetLastError();
    world.Start();
    world.Frames(200);
    std::vector<float> before;
    for (const auto& p : body.positions) {
        before.push_back(p.y);
    }
    world.Frames(20);
    Settled s;
    s.lowest = body.positions[0].y;
    s.highest = s.lowest;
    for (size_t i = 0; i < body.positions.size(); ++i) {
        s.lowest = std::min(s.lowest, body.positions[i].y);
        s.highest = std::max(s.highest, body.positions[i].y);
        s.drift = std::max(s.drift, std::abs(body.positions[i].y - before[i]));
    }
    s.hits = body.hitCount;
    if (body.hitCount > 0) {
        s.material = body.hits[0].material_id;
    }
    return s;
}

TEST(CollisionExports, SoftBodyComesToRestOnABox) {
    World world;
    world.AddDefaultMaterial();
    world.AddBox(Box({0, 1, 30}, {3, 1, 4}), 9); // top at 2 m
    const Settled s = DropOnto(world, 2.0f, 0, 30);
    EXPECT_GT(s.lowest, 2.0f - 0.05f);
    EXPECT_LT(s.highest, 2.0f + 0.6f); // the lattice is 0.5 m tall
    EXPECT_LT(s.drift, 0.005f);
    EXPECT_GT(s.hits, 0);
}

TEST(CollisionExports, SoftBodyComesToRestOnAMesh) {
    World world;
    // Two materials: the mesh uses id 1, which every hit on it reports.
    d_physics_material_entry_data entries[2] = {{2.0f, 0.75f, 6.0f, 3.0f, 0.01f},
                                                {1.0f, 0.6f, 5.0f, 2.0f, 0.02f}};
    d_material_list_data list{2, 0, entries};
    SortData(NORVIK_CMD_ADD_MATERIALS, &list);
    MeshFixture floor(0, 10, 25, 35, 2.0f, 1);
    AddCollider(3, 15, &floor.record);
    const Settled s = DropOnto(world, 2.0f, 5, 30);
    EXPECT_GT(s.lowest, 2.0f - 0.1f); // static triangles catch nodes up to 0.1 m under the plane
    EXPECT_LT(s.highest, 2.0f + 0.6f);
    EXPECT_LT(s.drift, 0.005f);
    EXPECT_GT(s.hits, 0);
    EXPECT_EQ(s.material, 1);
}

} // namespace
