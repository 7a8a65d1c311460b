/*
 * Checks the component that carries a render mesh on a soft body's nodes. A record gives the
 * anchor nodes, Euler rotation, candidate nodes and game-side buffers; at Start the rotated mesh
 * is bound to nearby nodes, and BridgeWrite rebuilds vertices and normals from the published node
 * positions. The tests therefore call Start, then Publish, then BridgeWrite, without a physics
 * step, so the expected result is a pure rigid transform. Output vertices are relative to the
 * anchor, which is written separately in world space.
 */
#include <stdexcept>
#include <string>
#include <vector>

#include "BodiesTestSupport.h"
#include "math/Math.h"
#include "math/Quaternion.h"
#include "softbody/MeshBodyComponent.h"

namespace BodiesTest {
namespace {

::testing::AssertionResult Near(const float3& a, const float3& b, float tol) {
    // The bounds are inclusive, so a tolerance of 0 demands equal components, and a NaN fails
    // because its comparison is false.
    if (std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol && std::fabs(a.z - b.z) <= tol) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x
                                         << ", " << b.y << ", " << b.z << ")";
}

// Five nodes that span space; candidates are all of them.
SB_Config Lattice() {
    // Nodes 1 and 2 are unit steps along X and Z from node 0, which gives the anchor frame
    // perpendicular edges and the simple axes used in MeshRotation. Nodes 3 and 4 lift the set out
    // of that plane.
    SB_Config c;
    c.Nodes = {Node(0, 0, 0), Node(1, 0, 0), Node(0, 0, 1), Node(0, 1, 0), Node(1, 1, 1)};
    return c;
}

// Owns the buffers the record points to and attaches the component to the rig's object. A Mesh
// must stay in place and outlive the last BridgeWrite: the record holds the addresses of its
// vectors' storage and of its anchor member, which a copy would not update.
struct Mesh {
    Mesh(SoftBodyRig& t, int32_t anchorA, std::vector<int32_t> candidateList,
         norvik_float3 euler = {30, 45, 60}, norvik_float3 offset = {0.2f, 0.3f, 0.4f})
        : candidates(std::move(candidateList)) {
        vertices = {{0.1f, 0.2f, 0.3f}, {-0.4f, 0.5f, 0.1f}, {0.6f, -0.2f, 0.8f}, {0.0f, 0.0f, 0.0f}};
        normals = {{0, 1, 0}, {1, 0, 0}, {0.6f, 0.8f, 0}, {0, 0, -1}};
        // BridgeWrite overwrites vertices and normals, so the expected values have to come from
        // these copies.
        restVertices = vertices;
        restNormals = normals;
        record.anchor_node_a = anchorA;
        // The order b = 2, c = 1 fixes the handedness of the anchor frame; swapping them would
        // flip its normal and break MeshRotation.
        record.anchor_node_b = 2;
        record.anchor_node_c = 1;
        record.anchor_offset = offset;
        record.rotation_euler = euler;
        record.candidate_count = static_cast<int32_t>(candidates.size());
        record.candidate_nodes = candidates.data();
        record.vertex_count = static_cast<int32_t>(vertices.size());
        record.vertices = vertices.data();
        record.normals = normals.data();
        record.anchor_out = &anchor;
        init_MeshBodyComponent(t.object, record);
        mesh = t.object->GetComponents<MeshBodyComponent>().at(0);
    }

    std::vector<int32_t> candidates;
    std::vector<norvik_float3> vertices, normals, restVertices, restNormals;
    norvik_float3 anchor{};
    d_meshbody_comp_data record{};
    std::shared_ptr<MeshBodyComponent> mesh;
};

// The mesh rotation F × R for the record above: R from the Euler angles (Z·Y·X), F from the anchor
// nodes a = 0, b = 2, c = 1 (x̂ = +Z, m = −Y, x̂ × m = +X).
Quaternion MeshRotation(norvik_float3 euler) {
    const Quaternion qx(Radian(euler.x * Math::fDeg2Rad), float3::UNIT_X);
    const Quaternion qy(Radian(euler.y * Math::fDeg2Rad), float3::UNIT_Y);
    const Quaternion qz(Radian(euler.z * Math::fDeg2Rad), float3::UNIT_Z);
    const Quaternion f(float3::UNIT_Z, float3::NEGATIVE_UNIT_Y, float3::UNIT_X);
    // The rightmost factor acts first: a vertex is turned about X, then Y, then Z, and only then
    // into the anchor frame.
    return f * (qz * qy * qx);
}

// Publishes world positions = q × local + origin, as the soft body's BridgeWrite would.
void Publish(SoftBodyRig& t, const float3& originIn, const Quaternion& q = Quaternion::IDENTITY) {
    // Stands in for a simulation step: the local positions stay at rest and only the published
    // ones move. The turn is about the local origin and comes before the translation.
    for (int k = 0; k < t.body->GetNodeCount(); ++k) {
        t.positions[static_cast<size_t>(k)] = q * t.node(k).local_position + originIn;
    }
}

class MeshBody : public AppTest {};

TEST_F(MeshBody, AtRestReproducesTheRotatedMesh) {
    SoftBodyRig t(Lattice(), {5, -1, 2});
    Mesh m(t, 0, {0, 1, 2, 3, 4});
    t.object->Start();
    const float3 origin(5, -1, 2);
    Publish(t, origin);
    m.mesh->BridgeWrite();

    const Quaternion fr = MeshRotation(m.record.rotation_euler);
    const float3 l0 = t.node(0).local_position;
    const float3 eb = t.node(2).local_position - l0, ec = t.node(1).local_position - l0;
    // The offset is measured along the two anchor edges and the frame's normal: 0.2 × (0, 0, 1) +
    // 0.3 × (1, 0, 0) + 0.4 × (0, −1, 0) moves the anchor by (0.3, −0.4, 0.2) from node 0.
    const float3 a0 = l0 + eb * 0.2f + ec * 0.3f + float3::NEGATIVE_UNIT_Y * 0.4f;
    // The fast inverse square root is good to about 0.2 %.
    EXPECT_TRUE(Near(m.anchor, a0 + origin, 2e-3f));
    // The component's own anchor and the game's buffer must hold the same value, hence the zero
    // tolerance.
    EXPECT_TRUE(Near(m.mesh->anchor, m.anchor, 0.0f));
    for (size_t i = 0; i < m.vertices.size(); ++i) {
        SCOPED_TRACE(i);
        // The stored rest vertices are in the body's local space and include the anchor, while the
        // output on the next line leaves out both the anchor and the origin. The rest values are
        // held to a tighter tolerance than the rebuilt ones.
        EXPECT_TRUE(Near(m.mesh->restVertices[i], fr * float3(m.restVertices[i]) + a0, 1e-5f));
        EXPECT_TRUE(Near(m.vertices[i], fr * float3(m.restVertices[i]), 5e-3f));
        EXPECT_TRUE(Near(m.normals[i], (fr * float3(m.restNormals[i])).normalisedCopy(), 5e-3f));
    }
}

TEST_F(MeshBody, FollowsARigidMotionOfTheBody) {
    SoftBodyRig t(Lattice());
    Mesh m(t, 0, {0, 1, 2, 3, 4});
    t.object->Start();
    // The axis is skew to all three coordinate axes, so a swapped or dropped component shows up.
    // It is normalised because an axis-angle quaternion needs a unit axis.
    const Quaternion turn(Radian(0.7f), float3(1, 2, -1).normalisedCopy());
    Publish(t, float3(-3, 2, 8), turn);
    m.mesh->BridgeWrite();
    const Quaternion fr = MeshRotation(m.record.rotation_euler);
    for (size_t i = 0; i < m.vertices.size(); ++i) {
        SCOPED_TRACE(i);
        // The translation (−3, 2, 8) does not appear, since vertices are relative to an anchor
        // that moves with the body. The turn is applied last, on top of the rest rotation.
        EXPECT_TRUE(Near(m.vertices[i], turn * (fr * float3(m.restVertices[i])), 5e-3f));
        EXPECT_TRUE(Near(m.normals[i], turn * (fr * float3(m.restNormals[i])).normalisedCopy(), 5e-3f));
    }
}

TEST_F(MeshBody, NegativeAnchorNodeUsesNodeZero) {
    SoftBodyRig t(Lattice());
    Mesh m(t, -1, {0, 1, 2, 3, 4}, {0, 90, 0});
    t.object->Start();
    const float3 origin(0, 3, 0);
    Publish(t, origin);
    m.mesh->BridgeWrite();
    // The default anchor offset (0.2, 0.3, 0.4) is still in the record, yet the anchor must equal
    // node 0's world position exactly: the offset has no effect without an anchor frame.
    EXPECT_TRUE(Near(m.anchor, t.node(0).local_position + origin, 0.0f));
    // Without an anchor frame only the Euler rotation applies: 90° about Y turns +X into −Z.
    const Quaternion r(Radian(Math::HALF_PI), float3::UNIT_Y);
    for (size_t i = 0; i < m.vertices.size(); ++i) {
        EXPECT_TRUE(Near(m.vertices[i], r * float3(m.restVertices[i]), 5e-3f));
    }
}

TEST_F(MeshBody, EmptyCandidateListCollapsesOntoNodeZero) {
    SoftBodyRig t(Lattice());
    Mesh m(t, 0, {});
    t.object->Start();
    Publish(t, float3(1, 1, 1));
    m.mesh->BridgeWrite();
    // Vertices are written relative to the anchor, so one that collapses onto node 0 comes out as
    // this difference rather than as zero.
    const float3 nodeZeroFromAnchor = float3(t.positions[0]) - float3(m.anchor);
    for (size_t i = 0; i < m.vertices.size(); ++i) {
        // With no candidates, all three node slots fall back to 0 and the coefficients are zero,
        // so the vertex adds nothing to node 0's position and exact comparison holds.
        const vertex_offset& b = m.mesh->bindings[i];
        EXPECT_EQ(b.node_a, 0);
        EXPECT_EQ(b.node_b, 0);
        EXPECT_EQ(b.node_c, 0);
        EXPECT_EQ(b.x, 0.0f);
        EXPECT_EQ(b.y, 0.0f);
        EXPECT_EQ(b.z, 0.0f);
        EXPECT_EQ(float3(m.vertices[i]), nodeZeroFromAnchor);
        EXPECT_EQ(float3(m.normals[i]), float3::ZERO); // no NaN from normalising nothing
    }
}

TEST_F(MeshBody, BindsNearestNodesAndAWellConditionedThird) {
    SB_Config c;
    // 0 and 1 nearest to the vertex; 2 is nearer than 3 but almost on the 0→1 line, so 3 is taken.
    c.Nodes = {Node(0, 0, 0), Node(1, 0, 0), Node(2, 0.1f, 0), Node(0.3f, 0, 3)};
    SoftBodyRig t(c);
    // Anchor −1 and zero angles leave the mesh unturned and place its origin on node 0, so the
    // distances from vertex 3 to the nodes are 0, 1, about 2.002 and about 3.015.
    Mesh m(t, -1, {0, 1, 2, 3}, {0, 0, 0});
    t.object->Start();
    const float3 p = m.mesh->restVertices[3]; // the vertex at the mesh origin: node 0's position
    EXPECT_TRUE(Near(p, t.node(0).local_position, 0.0f));
    const vertex_offset& b = m.mesh->bindings[3];
    EXPECT_EQ(b.node_a, 0);
    EXPECT_EQ(b.node_b, 1);
    // From node 0, node 2 is only about 3° off the line to node 1, while node 3 is about 84° off
    // it. Distance alone would have chosen node 2.
    EXPECT_EQ(b.node_c, 3);
}

TEST_F(MeshBody, BadRecordsAreRejected) {
    {
        auto object = std::make_shared<Object>();
        object->id = 3;
        norvik_float3 anchor{};
        d_meshbody_comp_data record{};
        // The anchor buffer is supplied so that the absent soft body is what the record fails on.
        record.anchor_out = &anchor;
        try {
            init_MeshBodyComponent(object, record);
            FAIL() << "no soft body accepted";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("object 3 has no soft body"), std::string::npos) << e.what();
        }
        EXPECT_TRUE(object->components.empty());
    }
    struct Case {
        const char* message;
        void (*edit)(d_meshbody_comp_data&);
    };
    // Static, because the edit functions are lambdas without captures converted to plain function
    // pointers and can't reach a local array. Entry 0 is valid, so the message has to name index
    // 1.
    static int32_t badCandidates[] = {0, 5};
    const Case cases[] = {
        {"anchor_node_a = 5", [](d_meshbody_comp_data& r) { r.anchor_node_a = 5; }},
        {"anchor_node_b = -2", [](d_meshbody_comp_data& r) { r.anchor_node_b = -2; }},
        {"anchor_node_c = 9", [](d_meshbody_comp_data& r) { r.anchor_node_c = 9; }},
        {"candidate_nodes[1] = 5",
         [](d_meshbody_comp_data& r) {
             r.candidate_nodes = badCandidates;
             r.candidate_count = 2;
         }},
        {"negative candidate_count", [](d_meshbody_comp_data& r) { r.candidate_count = -1; }},
        {"null candidate_nodes", [](d_meshbody_comp_data& r) { r.candidate_nodes = nullptr; }},
        {"negative vertex_count", [](d_meshbody_comp_data& r) { r.vertex_count = -3; }},
        {"null vertex or normal buffer", [](d_meshbody_comp_data& r) { r.normals = nullptr; }},
        {"null anchor buffer", [](d_meshbody_comp_data& r) { r.anchor_out = nullptr; }},
    };
    // Each case starts from a valid record on a new rig, with anchor_node_a at 0 from the zero
    // initialisation, and breaks one thing. Lattice has five nodes, so 5 is the first index past
    // the end.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        SoftBodyRig t(Lattice());
        int32_t candidates[] = {0, 1, 2};
        norvik_float3 vertices[2]{}, normals[2]{}, anchor{};
        d_meshbody_comp_data record{};
        record.anchor_node_b = 1;
        record.anchor_node_c = 2;
        record.candidate_count = 3;
        record.candidate_nodes = candidates;
        record.vertex_count = 2;
        record.vertices = vertices;
        record.normals = normals;
        record.anchor_out = &anchor;
        c.edit(record);
        try {
            init_MeshBodyComponent(t.object, record);
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
        EXPECT_EQ(t.object->components.size(), 1u); // only the soft body
    }
    // A negative anchor_node_a needs no valid b and c.
    SoftBodyRig t(Lattice());
    norvik_float3 anchor{};
    d_meshbody_comp_data record{};
    record.anchor_node_a = -1;
    // Node 99 does not exist, but b and c only matter when a is not negative. The zero vertex and
    // candidate counts also make the null buffers acceptable.
    record.anchor_node_b = 99;
    record.anchor_out = &anchor;
    EXPECT_NO_THROW(init_MeshBodyComponent(t.object, record));
}

} // namespace
} // namespace BodiesTest
