// Static boxes and meshes in the spatial hash: cells, node contact, removal and ray casts.
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <stdexcept>

#include <gtest/gtest.h>

#include "math/Radian.h"
#include "norvik_fixtures/CollisionFixtures.h"

using NorvikEngine::CellCoordinate;
using NorvikEngine::CellKey;
using NorvikEngine::CollisionManager;
using NorvikEngine::float3;
using NorvikEngine::HitData;
using NorvikEngine::Quaternion;
using NorvikEngine::Ray;
using NorvikTest::AddBox;
using NorvikTest::AddFloor;
using NorvikTest::AddMesh;
using NorvikTest::MakeNode;

namespace {

constexpr float dt = 0.0005f;

// True when cell (cx, cz)'s bucket holds an entry with this cell's key and reference.
bool CellHolds(const CollisionManager& world, int cx, int cz, int reference) {
    for (const auto& e : world.GetBucket(world.hash_find(cx, cz))) {
        if (e.key == CellKey(cx, cz) && e.reference == reference) {
            return true;
        }
    }
    return false;
}

// A node falling at 1 m/s onto whatever it touches, so any contact returns a force.
NorvikEngine::node_cl Falling(float3 p) {
    return MakeNode(p, {0, -1, 0});
}

TEST(SpatialHash, CellsKeysAndTopHeight) {
    struct Case {
        float v;
        int cell;
    };
    for (const Case c :
         {Case{0.5f, 0}, Case{-0.5f, 0}, Case{-1.5f, -1}, Case{1.99f, 1}, Case{32767.5f, 32767}}) {
        EXPECT_EQ(CellCoordinate(c.v), c.cell) << c.v;
    }
    EXPECT_EQ(CellCoordinate(NAN), INT32_MIN);
    EXPECT_EQ(CellCoordinate(3e9f), INT32_MIN);
    EXPECT_EQ(CellKey(1, 2), 65538u);
    EXPECT_EQ(CellKey(-1, 0), 0xFFFF0000u); // wrapping arithmetic

    CollisionManager world;
    const uint32_t bucket = world.hash_find(7, 9);
    EXPECT_LT(bucket, CollisionManager::HASH_BUCKETS);
    EXPECT_EQ(world.GetTopHeight(bucket), -INFINITY);
    world.hash_add(7, 9, 3, 2.5f);
    world.hash_add(7, 9, 4, 1.0f);
    EXPECT_EQ(world.GetTopHeight(bucket), 2.5f); // raised, never lowered
    EXPECT_TRUE(CellHolds(world, 7, 9, 3));
    EXPECT_TRUE(CellHolds(world, 7, 9, 4));
    EXPECT_FALSE(CellHolds(world, 9, 7, 3));
}

TEST(SpatialHash, TrianglesFillEveryCellOfTheirGrownBoundsOnBothSidesOfZero) {
    CollisionManager world;
    const int ref = CollisionManager::TRIANGLE_REFERENCE;
    // x in [−5.1, 5.1] grown: truncation gives cells −5 … 5.
    AddMesh(world, 1, {{-5, 0, 2.2f}, {5, 0, 2.2f}, {0, 0, 2.6f}}, {0, 1, 2});
    for (int cx = -7; cx <= 7; ++cx) {
        EXPECT_EQ(CellHolds(world, cx, 2, ref), cx >= -5 && cx <= 5) << cx;
    }
    EXPECT_FALSE(CellHolds(world, 0, 1, ref));
    EXPECT_FALSE(CellHolds(world, 0, 3, ref));
    // Wholly negative, x in [−22.1, −17.9], z in [−152.1, −147.9]: cells −22 … −17 and
    // −152 … −147 (a point at x = −17.95 truncates to −17), and nothing in cell 0.
    AddMesh(world, 2, {{-22, 0, -152}, {-18, 0, -152}, {-18, 0, -148}}, {0, 1, 2});
    for (int cx = -23; cx <= -16; ++cx) {
        EXPECT_EQ(CellHolds(world, cx, -150, ref + 1), cx >= -22 && cx <= -17) << cx;
    }
    for (int cz = -153; cz <= -146; ++cz) {
        EXPECT_EQ(CellHolds(world, -20, cz, ref + 1), cz >= -152 && cz <= -147) << cz;
    }
    EXPECT_FALSE(CellHolds(world, 0, 0, ref + 1));
    // A NaN vertex: kept in the table, entered nowhere.
    AddMesh(world, 3, {{NAN, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1, 2});
    EXPECT_EQ(world.GetTriangles().size(), 3u);
    EXPECT_FALSE(CellHolds(world, 0, 0, ref + 2));
}

TEST(NodeCollision, BoxInsideTests) {
    CollisionManager world;
    AddBox(world, 10, {5.5f, 1, 5.5f}, {1, 1, 1}); // [4.5, 6.5] × [0, 2] × [4.5, 6.5]
    // Rotated 45° about Y: its world bounds are wider than the box itself.
    const Quaternion yaw(NorvikEngine::Radian(0.78539816f), float3::UNIT_Y);
    AddBox(world, 11, {20.5f, 1, 20.5f}, {1, 1, 1}, yaw);
    struct Case {
        const char* name;
        float3 p;
        bool contact;
    };
    const Case cases[] = {
        {"inside", {5.5f, 1.5f, 5.5f}, true},
        {"on the top face", {5.5f, 2.0f, 5.5f}, false},
        {"on a side face", {6.5f, 1.0f, 5.5f}, false},
        {"above every entry of the bucket", {5.5f, 2.5f, 5.5f}, false},
        {"rotated: inside", {20.5f, 1.0f, 21.5f}, true},
        {"rotated: in world bounds, outside the box", {19.7f, 1.0f, 19.7f}, false},
    };
    for (const Case& c : cases) {
        auto node = Falling(c.p);
        EXPECT_EQ(world.NodeCollision(node, dt), c.contact) << c.name;
    }
}

TEST(NodeCollision, BoxPushesOutThroughTheNearestFace) {
    CollisionManager world;
    AddBox(world, 1, {5.5f, 5, 5.5f}, {2, 2, 2}); // [3.5, 7.5] × [3, 7] × [3.5, 7.5]
    struct Case {
        float3 p;
        float3 outward;
    };
    const Case cases[] = {
        {{5.5f, 6.8f, 5.5f}, float3::UNIT_Y},          {{5.5f, 3.1f, 5.5f}, float3::NEGATIVE_UNIT_Y},
        {{7.3f, 5.0f, 5.5f}, float3::UNIT_X},          {{3.6f, 5.0f, 5.5f}, float3::NEGATIVE_UNIT_X},
        {{5.5f, 5.0f, 7.4f}, float3::UNIT_Z},          {{5.5f, 5.0f, 3.7f}, float3::NEGATIVE_UNIT_Z},
        {{5.5f, 5.0f, 5.5f}, float3::NEGATIVE_UNIT_Z}, // centre: all equal, the first face (−Z) wins
    };
    for (const Case& c : cases) {
        // Moving into the chosen face at 1 m/s, no applied force: the contact force is along it.
        auto node = MakeNode(c.p, -c.outward);
        node.force = float3::ZERO;
        EXPECT_TRUE(world.NodeCollision(node, dt));
        const float3 dir = node.force.normalisedCopy();
        EXPECT_NEAR(dir.dot(c.outward), 1.0f, 1e-6f) << c.p.x << " " << c.p.y << " " << c.p.z;
        EXPECT_EQ(node.material_id, 0); // boxes always use the default material
    }
}

TEST(NodeCollision, EveryBoxContributesButOnlyTheShallowestTriangle) {
    // Two overlapping boxes whose nearest faces differ (+Y of the first, +X of the second): the node
    // moves into both, so each contact adds its own pressing force.
    CollisionManager world;
    AddBox(world, 1, {5.5f, 1, 5.5f}, {1, 1, 1});
    AddBox(world, 2, {4.6f, 1, 5.5f}, {1, 1, 1});
    auto inBoth = MakeNode({5.5f, 1.9f, 5.5f}, {-1, -1, 0});
    ASSERT_TRUE(world.NodeCollision(inBoth, dt));
    EXPECT_LT(inBoth.accumulated_contact_force.y, 0.0f);
    EXPECT_LT(inBoth.accumulated_contact_force.x, 0.0f);

    CollisionManager floors;
    floors.AddPhysicsMaterial({});
    floors.AddPhysicsMaterial({});
    floors.AddPhysicsMaterial({});
    AddFloor(floors, 1, 10, 20, 10, 20, 1.00f, 1);
    AddFloor(floors, 2, 10, 20, 10, 20, 1.04f, 2);
    struct Case {
        const char* name;
        float y;
        bool contact;
        int material;
    };
    const Case cases[] = {
        {"under both: shallower one wins", 0.98f, true, 1},
        {"under the upper one only", 1.0f + 0.005f, true, 2},
        {"0.05 under the upper one, 0.01 under the lower one", 0.99f, true, 1},
        {"0.07 under the lower one, 0.11 under the upper one", 0.93f, true, 1},
        {"0.1 or more under both", 0.89f, false, -1},
    };
    for (const Case& c : cases) {
        auto node = Falling({15, c.y, 15});
        node.material_id = -1;
        EXPECT_EQ(floors.NodeCollision(node, dt), c.contact) << c.name;
        EXPECT_EQ(node.material_id, c.material) << c.name;
    }
}

TEST(NodeCollision, TriangleDepthWindow) {
    CollisionManager world;
    AddFloor(world, 1, 10, 20, 10, 20, 1.0f);
    struct Case {
        float y;
        bool contact;
    };
    for (const Case c : {Case{0.95f, true}, Case{0.9f, false}, Case{0.8f, false}, Case{1.0f, false},
                         Case{1.05f, false}, Case{0.999f, true}}) {
        auto node = Falling({15, c.y, 15});
        EXPECT_EQ(world.NodeCollision(node, dt), c.contact) << c.y;
        if (c.contact) {
            EXPECT_GT(node.force.y, 0.0f);
        }
    }
    // Outside the triangle's projection but inside its grown bounds: no contact.
    auto beside = Falling({20.05f, 0.95f, 15});
    EXPECT_FALSE(world.NodeCollision(beside, dt));
    // A floor at negative x and z is met in all its cells, up to its edges.
    CollisionManager negative;
    AddFloor(negative, 1, -23, -17, -9, -3, 1.0f);
    for (float x : {-22.95f, -20.5f, -17.05f}) {
        for (float z : {-8.95f, -3.05f}) {
            auto node = Falling({x, 0.95f, z});
            EXPECT_TRUE(negative.NodeCollision(node, dt)) << x << ", " << z;
        }
    }
}

TEST(NodeCollision, BoxAtNegativeCoordinatesIsFoundInEveryCellItCovers) {
    CollisionManager world;
    AddBox(world, 1, {-2.5f, 1, -0.5f}, {1, 1, 0.4f}); // x in [−3.5, −1.5], z in [−0.9, −0.1]
    for (float x : {-3.4f, -2.5f, -1.6f}) {
        auto node = Falling({x, 1, -0.5f});
        EXPECT_TRUE(world.NodeCollision(node, dt)) << x;
    }
}

TEST(StaticColliders, RemovingABoxKeepsLaterBoxesAndForgetsTheRemovedOne) {
    CollisionManager world;
    auto a = AddBox(world, 1, {5.5f, 1, 5.5f}, {1, 1, 1});
    auto b = AddBox(world, 2, {5.5f, 1, 8.5f}, {1, 1, 1});
    auto c = AddBox(world, 3, {5.5f, 1, 11.5f}, {1, 1, 1});
    ASSERT_EQ(world.GetBoxColliders().size(), 3u);

    auto touches = [&](float z) {
        auto node = Falling({5.5f, 1.5f, z});
        return world.NodeCollision(node, dt);
    };
    auto rayId = [&](float z) {
        HitData hit;
        return world.RayCast(Ray({5.5f, 10, z}, {0, -1, 0}), 20.0f, hit) ? hit.id : 0;
    };

    world.RemoveStaticCollider(2);
    EXPECT_TRUE(touches(5.5f));
    EXPECT_FALSE(touches(8.5f));
    EXPECT_TRUE(touches(11.5f));
    EXPECT_EQ(rayId(8.5f), 0);
    EXPECT_EQ(rayId(11.5f), 3);
    EXPECT_EQ(world.GetStaticColliders().size(), 2u);

    // Removing again, or an unknown id, changes nothing.
    world.RemoveStaticCollider(2);
    world.RemoveStaticCollider(99);
    EXPECT_EQ(world.GetStaticColliders().size(), 2u);

    // Remove the last box, then add a new one in its place: only the new one is met.
    world.RemoveStaticCollider(3);
    AddBox(world, 4, {5.5f, 1, 11.5f}, {1, 1, 1});
    EXPECT_TRUE(touches(11.5f));
    EXPECT_EQ(rayId(11.5f), 4);

    // Remove everything: nothing is met, and a lookup never reaches a missing box.
    world.RemoveStaticCollider(1);
    world.RemoveStaticCollider(4);
    for (float z : {5.5f, 8.5f, 11.5f}) {
        EXPECT_FALSE(touches(z)) << z;
        EXPECT_EQ(rayId(z), 0) << z;
    }
    EXPECT_TRUE(world.GetStaticColliders().empty());
}

TEST(StaticColliders, DestroyingAMeshDeactivatesExactlyItsTriangles) {
    CollisionManager world;
    auto first = AddFloor(world, 1, 10, 20, 10, 20, 1.0f);
    auto second = AddFloor(world, 2, 30, 40, 10, 20, 1.0f);
    EXPECT_EQ(first->first_triangle, 0);
    EXPECT_EQ(first->triangle_count, 2);
    EXPECT_EQ(second->first_triangle, 2);
    EXPECT_EQ(second->triangle_count, 2);

    world.RemoveStaticCollider(2);
    const auto& tris = world.GetTriangles();
    ASSERT_EQ(tris.size(), 4u); // removed triangles stay in the table
    EXPECT_TRUE(tris[0].active && tris[1].active);
    EXPECT_FALSE(tris[2].active || tris[3].active);
    auto onFirst = Falling({15, 0.95f, 15});
    auto onSecond = Falling({35, 0.95f, 15});
    EXPECT_TRUE(world.NodeCollision(onFirst, dt));
    EXPECT_FALSE(world.NodeCollision(onSecond, dt));
    world.RemoveCollisionTriangle(-1);
    world.RemoveCollisionTriangle(4); // out of range: ignored
}

TEST(StaticColliders, MeshRecordsIndexCountsAndMaterials) {
    CollisionManager world;
    world.AddPhysicsMaterial({});
    const std::vector<float3> v = {{10, 1, 10}, {20, 1, 10}, {20, 1, 20}};
    struct Case {
        const char* name;
        std::vector<int32_t> indices;
        int triangles;
    };
    const Case cases[] = {
        {"none", {}, 0},
        {"two indices", {0, 2}, 0},
        {"one triangle", {0, 2, 1}, 1},
        {"one and a spare", {0, 2, 1, 0}, 1},
    };
    for (const Case& c : cases) {
        auto mesh = AddMesh(world, 1, v, c.indices, 5);
        EXPECT_EQ(mesh->triangle_count, c.triangles) << c.name;
    }
    // Material 5 is outside the one-entry table: the default material for life.
    EXPECT_EQ(world.GetTriangles().back().material, &NorvikEngine::DEFAULT_PHYSICS_MATERIAL);

    // An index outside the vertex buffer is reported and adds nothing.
    const size_t before = world.GetTriangles().size();
    try {
        AddMesh(world, 7, v, {0, 1, 2, 0, 1, 3});
        FAIL() << "expected an error";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("vertex 3"), std::string::npos) << e.what();
    }
    EXPECT_EQ(world.GetTriangles().size(), before);
}

TEST(StaticColliders, MeshTransformScalesRotatesThenMoves) {
    CollisionManager world;
    std::vector<norvik_float3> verts = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
    std::vector<int32_t> idx = {0, 1, 2};
    d_mesh_collider_data rec{};
    rec.scale = {2, 1, 3};
    rec.position = {100, 5, 200};
    rec.orientation = Quaternion(NorvikEngine::Radian(1.5707964f), float3::UNIT_Y);
    rec.vertCount = 3;
    rec.vertBuffer = verts.data();
    rec.trgCount = 3;
    rec.trgBuffer = idx.data();
    NorvikEngine::StaticMeshCollider mesh(world, 1, 15, rec);
    const auto& t = world.GetTriangles()[0];
    // (1, 0, 0)·scale = (2, 0, 0), rotated 90° about Y → (0, 0, −2).
    EXPECT_NEAR(t.t1.x, 100.0f, 1e-5f);
    EXPECT_NEAR(t.t1.z, 198.0f, 1e-5f);
    // (0, 0, 1)·scale = (0, 0, 3) → (3, 0, 0).
    EXPECT_NEAR(t.t2.x, 103.0f, 1e-5f);
    EXPECT_NEAR(t.t2.z, 200.0f, 1e-5f);
    EXPECT_EQ(t.t0, float3(100, 5, 200));
}

TEST(RayCast, HitsMissesAndMarchSpacing) {
    CollisionManager world;
    AddBox(world, 77, {5.5f, 1, 5.5f}, {0.3f, 1, 0.3f}); // occupies cell (5, 5) only
    AddFloor(world, 1, 20, 30, 20, 30, 1.0f);

    HitData hit;
    ASSERT_TRUE(world.RayCast(Ray({5.5f, 10, 5.5f}, {0, -1, 0}), 20.0f, hit));
    EXPECT_EQ(hit.id, 77);
    EXPECT_EQ(hit.distance, 8.0f);
    EXPECT_EQ(hit.point, float3(5.5f, 2, 5.5f));
    EXPECT_EQ(hit.normal, float3::UNIT_Y);

    HitData tri; // the export starts with id −1, which a triangle hit leaves alone
    ASSERT_TRUE(world.RayCast(Ray({25, 10, 25}, {0, -1, 0}), 20.0f, tri));
    EXPECT_EQ(tri.id, -1);
    EXPECT_NEAR(tri.distance, 9.0f, 1e-5f);
    EXPECT_EQ(tri.normal, float3::UNIT_Y);

    struct Case {
        const char* name;
        Ray ray;
        float maxDistance;
        bool hit;
    };
    const Case cases[] = {
        {"zero direction", Ray({5.5f, 1, 5.5f}, {0, 0, 0}), 10.0f, false},
        {"zero distance", Ray({5.5f, 10, 5.5f}, {0, -1, 0}), 0.0f, false},
        {"nothing there", Ray({50, 10, 50}, {0, -1, 0}), 20.0f, false},
        {"unit steps visit cell 5", Ray({0.5f, 1, 5.5f}, {1, 0, 0}), 20.0f, true},
        {"steps of 2 skip cell 5", Ray({0.5f, 1, 5.5f}, {2, 0, 0}), 20.0f, false},
        {"enters within the distance, leaves beyond it", Ray({5.5f, 10, 5.5f}, {0, -1, 0}), 9.5f, false},
        {"leaves exactly at the distance", Ray({5.5f, 10, 5.5f}, {0, -1, 0}), 10.0f, true},
        {"tiny direction ends", Ray({50, 1, 50}, {1e-30f, 0, 0}), 1.0f, false},
    };
    for (const Case& c : cases) {
        HitData h;
        EXPECT_EQ(world.RayCast(c.ray, c.maxDistance, h), c.hit) << c.name;
    }

    // Removed triangles are skipped.
    world.RemoveStaticCollider(1);
    HitData gone;
    EXPECT_FALSE(world.RayCast(Ray({25, 10, 25}, {0, -1, 0}), 20.0f, gone));
}

TEST(RayTests, SlabAndMollerTrumbore) {
    NorvikEngine::FStaticBoxCollider box(1, 8, NorvikTest::BoxRecord({0, 0, 0}, {1, 1, 1}));
    float near = 0, far = 0;
    EXPECT_TRUE(RayBoxIntersection(Ray({-5, 0, 0}, {1, 0, 0}), box, near, far));
    EXPECT_EQ(near, 4.0f);
    EXPECT_EQ(far, 6.0f);
    EXPECT_TRUE(RayBoxIntersection(Ray({0, 0, 0}, {1, 0, 0}), box, near, far)); // from inside
    EXPECT_EQ(near, -1.0f);
    EXPECT_FALSE(RayBoxIntersection(Ray({5, 0, 0}, {1, 0, 0}), box, near, far));  // behind
    EXPECT_FALSE(RayBoxIntersection(Ray({-5, 3, 0}, {1, 0, 0}), box, near, far)); // passes above

    CollisionManager world;
    world.AddCollisionTriangle({0, 0, 0}, {1, 0, 0}, {0, 0, 1}, 0);
    const auto& t = world.GetTriangles()[0];
    struct Case {
        const char* name;
        Ray ray;
        bool hit;
    };
    const Case cases[] = {
        {"from above", Ray({0.2f, 1, 0.2f}, {0, -1, 0}), true},
        {"from below (two-sided)", Ray({0.2f, -1, 0.2f}, {0, 1, 0}), true},
        {"outside first coordinate", Ray({-0.1f, 1, 0.2f}, {0, -1, 0}), false},
        {"outside the hypotenuse", Ray({0.6f, 1, 0.6f}, {0, -1, 0}), false},
        {"parallel to the plane", Ray({-1, 0, 0.2f}, {1, 0, 0}), false},
        {"plane behind the origin", Ray({0.2f, -1, 0.2f}, {0, -1, 0}), false},
    };
    for (const Case& c : cases) {
        float tt = 0;
        EXPECT_EQ(RayTriangleIntersection(c.ray, t, tt), c.hit) << c.name;
    }

    // A degenerate triangle has a zero normal: no ray hits it and no node is ever under it.
    CollisionManager degenerate;
    degenerate.AddCollisionTriangle({0, 0, 0}, {1, 0, 0}, {2, 0, 0}, 0);
    EXPECT_EQ(degenerate.GetTriangles()[0].frame.GetColumn(2), float3::ZERO);
    float tt = 0;
    EXPECT_FALSE(RayTriangleIntersection(Ray({0.5f, 1, 0}, {0, -1, 0}), degenerate.GetTriangles()[0], tt));
    for (float y : {0.05f, -0.05f, 0.0f}) {
        auto node = Falling({0.5f, y, 0});
        EXPECT_FALSE(degenerate.NodeCollision(node, dt)) << y;
    }
}

} // namespace

// A body asks once for the highest scenery over the region its nodes lie in and skips the
// per-node query above it, so the bound must cover the bucket of every point of the region.
TEST(SceneryBound, CoversEveryBucketOfTheRegion) {
    CollisionManager world;
    constexpr float inf = std::numeric_limits<float>::infinity();
    EXPECT_EQ(world.SceneryTopIn(-1, -1, 1, 1), -inf);  // nothing entered yet
    AddBox(world, 1, {-2.5f, 1, -0.5f}, {1, 1, 0.4f});  // top 2, both sides of zero in x
    AddBox(world, 2, {3.5f, 4, 2.5f}, {0.6f, 4, 0.6f}); // top 8
    AddBox(world, 3, {0.2f, 0.25f, 0.3f}, {0.3f, 0.25f, 0.3f});
    AddMesh(world, 4, {{-6, 3, 4}, {-4, 3, 4}, {-5, 5, 6}}, {0, 1, 2}); // a sloped triangle, top 5.1
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> corner(-9.0f, 9.0f);
    std::uniform_real_distribution<float> span(0.0f, 5.0f);
    std::uniform_real_distribution<float> within(0.0f, 1.0f);
    for (int r = 0; r < 2000; ++r) {
        const float x0 = corner(rng);
        const float z0 = corner(rng);
        const float x1 = x0 + span(rng);
        const float z1 = z0 + span(rng);
        const float bound = world.SceneryTopIn(x0, z0, x1, z1);
        for (int k = 0; k < 20; ++k) {
            // The corners themselves, then points inside.
            const float x = k == 0 ? x0 : k == 1 ? x1 : x0 + (x1 - x0) * within(rng);
            const float z = k == 0 ? z0 : k == 1 ? z1 : z0 + (z1 - z0) * within(rng);
            const float top = world.GetTopHeight(world.hash_find(CellCoordinate(x), CellCoordinate(z)));
            ASSERT_LE(top, bound) << x << " " << z;
            // Just above the bound the full query finds nothing and leaves the node as it was.
            auto node = Falling({x, std::nextafter(bound, inf), z});
            const auto before = node;
            ASSERT_FALSE(world.NodeCollision(node, dt));
            ASSERT_EQ(std::memcmp(&node, &before, sizeof node), 0);
        }
    }
    // Regions too wide to walk, beyond the cell range or not numbers get the whole world's bound.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const auto& [x0, z0, x1, z1] :
         {std::array<float, 4>{-100, -100, 100, 100}, std::array<float, 4>{-1, -1, 3e9f, 1},
          std::array<float, 4>{nan, 0, 1, 1}, std::array<float, 4>{0, 0, 1, nan}}) {
        EXPECT_EQ(world.SceneryTopIn(x0, z0, x1, z1), world.SceneryTop());
    }
    EXPECT_EQ(world.SceneryTop(), 8.0f);
}
