// Rigid sphere, mesh body and dynamic edges as a host sees them: records sent by command, frames
// driven through the exports, results read from game-side memory.
#include <gtest/gtest.h>

#include <string>

#include "norvik_engine.h"
#include "norvik_fixtures/Scenes.h"

namespace {

using NorvikFixtures::RecordList;
using NorvikFixtures::World;

TEST(BodiesExports, RigidSphereStepsAndElapsedTimeFollowTheTimeScale) {
    d_fobject_data id{11};
    norvik_float3 position{0, 0, 0};
    float time = -1.0f;
    d_regidbody_data sphere{2.0f, 0.5f, &position, &time};
    World world; // after the buffers, so the engine is gone before they are
    RecordList list;
    list.Add(0, &id);
    list.Add(9, &sphere);
    NorvikClearLastError();
    SortData(NORVIK_CMD_ADD_OBJECT, list.Data());
    ASSERT_STREQ(NorvikGetLastError(), "");

    // Time scale 0.04 gives one step per job: the first step drops the sphere by 0.00000245 m.
    SetValueS1(0.04f);
    world.Start();
    ConvertValue(0.0165f);
    EXPECT_EQ(position.y, -0.0049f * 0.0005f);
    EXPECT_NEAR(position.y, -0.00000245f, 1e-12f);
    EXPECT_EQ(time, 0.0005f);

    // Scale 1: 33 steps per frame; scale 0.1: 3.
    const struct {
        float scale;
        int steps;
    } cases[] = {{1.0f, 33}, {0.1f, 3}, {1.0f, 33}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scale);
        SetValueS1(c.scale);
        const float before = time;
        ConvertValue2(0.0165f);
        ConvertValue(0.0165f);
        float expected = before;
        for (int i = 0; i < c.steps; ++i) {
            expected += 0.0005f;
        }
        EXPECT_EQ(time, expected);
        EXPECT_NEAR(time - before, c.steps * 0.0005f, 1e-6f);
    }
    EXPECT_EQ(position.x, 0.0f);
    EXPECT_LT(position.y, 0.0f);
}

// A record list whose mesh body or dynamic edge has no soft body to attach to, or indexes outside
// it, fails: the last error names the problem, and the object (here also carrying a rigid sphere,
// whose time buffer would otherwise be written) is never registered.
TEST(BodiesExports, BodiesWithoutValidSoftBodyFailTheCommand) {
    NorvikFixtures::Skeleton skeleton = NorvikFixtures::MakeLattice({});
    NorvikFixtures::SkeletonHandle handle(skeleton);
    const int nodeCount = static_cast<int>(skeleton.Nodes.size());
    const int edgeCount = static_cast<int>(skeleton.Edges.size());

    struct Case {
        const char* name;
        bool withSoftBody;
        int32_t typeId;
        int32_t index; // mesh body: anchor node; dynamic edge: edge index
        const char* message;
    };
    const Case cases[] = {
        {"mesh body without soft body", false, 2, 0, "has no soft body"},
        {"mesh body node out of range", true, 2, nodeCount, "out of range"},
        {"dynamic edge without soft body", false, 4, 0, "has no soft body"},
        {"dynamic edge index out of range", true, 4, edgeCount, "out of range"},
        {"dynamic edge negative index", true, 4, -1, "out of range"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NorvikFixtures::SoftBodyExchange exchange(handle.get(), nodeCount, {0, 5, 0});
        d_fobject_data id{21};
        norvik_float3 spherePos{0, 1, 0};
        float sphereTime = -1.0f;
        d_regidbody_data sphere{1.0f, 0.2f, &spherePos, &sphereTime};
        norvik_float3 anchor{};
        d_meshbody_comp_data mesh{};
        mesh.anchor_node_a = c.index;
        mesh.anchor_out = &anchor;
        float factor = 1.0f;
        d_dynamic_edge_comp_data edge{c.index, 0, &factor};
        World world;

        RecordList list;
        list.Add(0, &id);
        list.Add(9, &sphere);
        if (c.withSoftBody) {
            list.Add(1, &exchange.record);
        }
        list.Add(c.typeId, c.typeId == 2 ? static_cast<void*>(&mesh) : static_cast<void*>(&edge));
        NorvikClearLastError();
        SortData(NORVIK_CMD_ADD_OBJECT, list.Data());
        EXPECT_NE(std::string(NorvikGetLastError()).find(c.message), std::string::npos)
            << NorvikGetLastError();

        world.Start();
        world.Frames(2);
        EXPECT_EQ(sphereTime, -1.0f); // never registered, never written
    }
}

TEST(BodiesExports, MeshBodyAndDynamicEdgeRunInAScene) {
    NorvikFixtures::Skeleton skeleton = NorvikFixtures::MakeLattice({});
    NorvikFixtures::SkeletonHandle handle(skeleton);
    const int nodeCount = static_cast<int>(skeleton.Nodes.size());
    NorvikFixtures::SoftBodyExchange exchange(handle.get(), nodeCount, {0, 5, 0});
    d_fobject_data id{31};
    int32_t candidates[] = {0, 1, 2, 3, 4, 5};
    norvik_float3 vertices[] = {{0, 0, 0}, {0.2f, 0.1f, 0.3f}};
    norvik_float3 normals[] = {{0, 1, 0}, {1, 0, 0}};
    norvik_float3 anchor{};
    d_meshbody_comp_data mesh{};
    mesh.anchor_node_a = -1;
    mesh.candidate_count = 6;
    mesh.candidate_nodes = candidates;
    mesh.vertex_count = 2;
    mesh.vertices = vertices;
    mesh.normals = normals;
    mesh.anchor_out = &anchor;
    float factor = 1.0f;
    d_dynamic_edge_comp_data edge{0, 0, &factor};
    World world;

    RecordList list;
    list.Add(0, &id);
    list.Add(1, &exchange.record);
    list.Add(2, &mesh);
    list.Add(4, &edge);
    NorvikClearLastError();
    SortData(NORVIK_CMD_ADD_OBJECT, list.Data());
    ASSERT_STREQ(NorvikGetLastError(), "");
    world.Start();
    world.Frames(3);
    // The anchor is node 0's published world position.
    EXPECT_EQ(anchor.x, exchange.positions[0].x);
    EXPECT_EQ(anchor.y, exchange.positions[0].y);
    EXPECT_EQ(anchor.z, exchange.positions[0].z);
    for (const norvik_float3& n : normals) {
        EXPECT_NEAR(n.x * n.x + n.y * n.y + n.z * n.z, 1.0f, 1e-2f);
    }
}

} // namespace
