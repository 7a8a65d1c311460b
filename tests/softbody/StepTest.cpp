/*
 * Tests the physics step: integration, ground contact, the force rules of the edge types, plastic
 * deformation and breaking, along with Start, Reset and SetPosition around it. Some tests run
 * whole steps, while others place two nodes by hand and evaluate a single edge, which keeps
 * gravity and motion out of the result. Start has to come first in either case, because it
 * measures rest lengths from the node positions and runs a step of its own. Stress is positive
 * when an edge is compressed and negative when it is stretched.
 */
#include <cmath>

#include "norvik_fixtures/SoftBodyTestSupport.h"

namespace SoftBodyTest {
namespace {

class Step : public AppTest {};

// Places node 1 at (x, 10, 0) with the given velocity (node 0 rests at the origin of x), clears
// the accumulators, and runs the edge once.
void Stretch(BodyRig& t, float x, float3 velocity1 = float3::ZERO) {
    t.node(0).local_position = float3(0, 10, 0);
    t.node(1).local_position = float3(x, 10, 0);
    t.node(0).velocity = float3::ZERO;
    t.node(1).velocity = velocity1;
    // The step run by Start leaves gravity in the accumulators; cleared, they hold the edge's
    // force alone. Nothing is integrated here, so the nodes stay where they were put.
    t.node(0).force = float3::ZERO;
    t.node(1).force = float3::ZERO;
    t.body->CalculateEdge(0);
}

TEST_F(Step, IntegratesSemiImplicitlyAndReloadsGravity) {
    SB_Config c;
    c.Nodes = {Node(0, 10, 0, 2.0f)};
    BodyRig t(c, 16, 8, {1, 2, 3});
    t.body->Start();
    // Start's step integrates from a zero accumulator, so only gravity is loaded.
    EXPECT_EQ(t.node(0).velocity, float3::ZERO);
    EXPECT_EQ(t.node(0).force, float3(0, 2.0f * -9.8f, 0));

    t.body->PhysicsUpdate();
    // Force times inverse mass times step: -19.6 · 0.5 · 0.0005 = -0.0049. The comparison is
    // exact, so the order of the factors matters.
    const float vy = (2.0f * -9.8f) * 0.5f * 0.0005f;
    EXPECT_EQ(t.node(0).velocity.y, vy);
    EXPECT_EQ(t.node(0).local_position.y, 10.0f + vy * 0.0005f); // moved with the new velocity
    EXPECT_EQ(t.node(0).position, t.node(0).local_position + float3(1, 2, 3));
    // Start's own step counts as well as the one above.
    EXPECT_EQ(t.body->stepsSinceWrite, 2);
}

TEST_F(Step, OnlyCollidingNodesTouchTheGround) {
    // Without terrain the ground is the plane y = 0.
    for (bool noGround : {false, true}) {
        SCOPED_TRACE(noGround);
        // The node starts 1 cm below the plane, so it is in contact from the outset unless its
        // flag excludes it.
        SB_Config c;
        c.Nodes = {Node(0, -0.01f, 0, 1.0f, noGround)};
        BodyRig t(c);
        t.body->Start();
        t.body->PhysicsUpdate();
        EXPECT_EQ(t.node(0).in_contact, !noGround);
        EXPECT_EQ(t.node(0).velocity.y < 0.0f, noGround); // held, or falling
    }
}

TEST_F(Step, StartMeasuresRestLengthWithPrecompression) {
    const struct {
        float precompression;
        float restLength;
    } cases[] = {{0.0f, 2.0f}, {-1.0f, 2.0f}, {1.0f, 2.0f}, {0.9f, 1.8f}, {1.1f, 2.2f}};
    // Factors of 0, -1 and 1 all leave the measured length of 2 unchanged. The others scale it:
    // 0.9 · 2 = 1.8 and 1.1 · 2 = 2.2.
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.precompression);
        SB_Edge e = Edge(0, 1);
        e.Precompression = tc.precompression;
        SB_Config c;
        c.Nodes = {Node(0, 10, 0), Node(2, 10, 0)};
        c.Edges = {e};
        BodyRig t(c);
        t.body->Start();
        EXPECT_FLOAT_EQ(t.edge(0).rest_length, tc.restLength);
        // The base length is the copy that Reset goes back to after an edge has deformed.
        EXPECT_EQ(t.edge(0).base_rest_length, t.edge(0).rest_length);
        // A shortened rest length leaves the edge stretched at the measured length: it pulls.
        if (tc.restLength < 2.0f) {
            EXPECT_LT(t.edge(0).stress, 0.0f);
        } else if (tc.restLength > 2.0f) {
            EXPECT_GT(t.edge(0).stress, 0.0f);
        } else {
            EXPECT_EQ(t.edge(0).stress, 0.0f);
        }
    }
}

TEST_F(Step, StartRotatesTheSkeletonAfterItsFirstStep) {
    SB_Config c;
    c.Nodes = {Node(1, 10, 0)};
    BodyRig t(c);
    t.body->rotation = Quaternion(0, std::sqrt(0.5f), 0, std::sqrt(0.5f)); // 90° about +Y
    t.body->Start();
    // A quarter turn about +Y takes (1, 10, 0) to (0, 10, -1).
    EXPECT_NEAR(t.node(0).local_position.x, 0.0f, 1e-6f);
    EXPECT_NEAR(t.node(0).local_position.z, -1.0f, 1e-6f);
    // The rotated pose is the one saved, so Reset returns to it and not to the skeleton's original
    // orientation.
    EXPECT_EQ(t.node(0).start_position, t.node(0).local_position);
    EXPECT_EQ(t.node(0).position, float3(1, 10, 0)); // left to the next step
}

TEST_F(Step, SupportEdgeOnlyPushesAndGivesWayWhenOverstretched) {
    // Stretched, the edge gives a tenth of its damping, 0.1 · 100 · 1 = 10, and no spring force.
    // Compressed by 0.5 at speed 1, it gives the full 1000 · 0.5 + 100 · 1 = 600. A bound of 0
    // selects the default, which 5.5 exceeds; with a bound of 0.3, a stretch of 0.5 is already too
    // much.
    const struct {
        const char* name;
        float longBound;
        float x;      // node 1 position; rest length 1
        float speed;  // node 1 velocity along +x (stretching)
        float stress; // expected
        bool broken;
    } cases[] = {
        {"stretched: 10 % damping, no spring", 0.0f, 1.5f, 1.0f, -10.0f, false},
        {"past the default 4x bound", 0.0f, 5.5f, 0.0f, 0.0f, true},
        {"past its own bound", 0.3f, 1.5f, 0.0f, 0.0f, true},
        {"compressed: plain spring-damper", 0.3f, 0.5f, -1.0f, 500.0f + 100.0f, false},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        SB_Edge e = Edge(0, 1, EDGE_SUPPORT, 1000.0f, 100.0f);
        e.Longbound = tc.longBound;
        BodyRig t(Pair(e));
        t.body->Start();
        Stretch(t, tc.x, float3(tc.speed, 0, 0));
        EXPECT_NEAR(t.edge(0).stress, tc.stress, 1e-3f);
        EXPECT_EQ(t.edge(0).broken, tc.broken);
        EXPECT_TRUE(t.body->brokenEdges.empty()); // the support rule lists nothing
    }
}

TEST_F(Step, BoundedEdgeStiffensWithItsExcessLength) {
    // At 1.15 the length passes the 0.1 bound by 0.05, so the stiffness grows to 1000 + 8999000 ·
    // 0.05 = 450950. It multiplies the whole stretch of 0.15, not just the excess, giving about
    // 67643. Compression mirrors this with the opposite sign.
    const struct {
        float x;
        float stress;
    } cases[] = {
        {1.05f, -1000.0f * 0.05f},                        // inside the bounds: plain spring
        {1.15f, -(1000.0f + 8999000.0f * 0.05f) * 0.15f}, // 0.05 m beyond the stretch bound
        {0.85f, (1000.0f + 8999000.0f * 0.05f) * 0.15f},  // 0.05 m beyond the compression bound
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.x);
        SB_Edge e = Edge(0, 1, EDGE_BOUNDED, 1000.0f, 0.0f);
        e.Longbound = 0.1f;
        e.Shortbound = 0.1f;
        BodyRig t(Pair(e));
        t.body->Start();
        Stretch(t, tc.x);
        // The tolerance is relative because the expected values range from 50 to about 67643.
        EXPECT_NEAR(t.edge(0).stress, tc.stress, std::fabs(tc.stress) * 1e-4f);
    }
}

// Yields beyond a force of 100 in either direction and has no damping, so the force depends on
// length alone. The huge default strength keeps it from breaking unless a test asks for less.
SB_Edge Plastic(float plasticCoef = 0.0f, float strength = 1e9f) {
    SB_Edge e = Edge(0, 1, EDGE_PLASTIC, 1000.0f, 0.0f);
    e.DeformLimit = 100.0f;
    e.DeformLimitExpansion = -100.0f;
    e.Strength = strength;
    e.PlasticCoef = plasticCoef;
    return e;
}

TEST_F(Step, CompressedPlasticEdgeShortensHardensAndKeepsStrength) {
    BodyRig t(Pair(Plastic()));
    t.body->Start();
    Stretch(t, 0.5f); // x = -0.5, F = 500
    const auto e = t.edge(0);
    // The new rest length leaves exactly the threshold force at the current length: (0.6 - 0.5) ·
    // 1000 = 100.
    EXPECT_NEAR(e.rest_length, 0.6f, 1e-6f); // 1 - 0.5 + 100/1000
    // The compression limit is divided by the new length, so a shortened edge resists further
    // crushing more: 100 / 0.6 is about 166.7.
    EXPECT_NEAR(e.compress_limit, 100.0f / 0.6f, 1e-3f);
    EXPECT_EQ(e.elastic_limit, 100.0f); // min(strength, compress, -stretch)
    EXPECT_EQ(e.strength, 1e9f);
    EXPECT_EQ(e.stress, 500.0f);
    // The nodes receive (500 + 100) / 2 = 300, while the stress field keeps the full 500.
    EXPECT_NEAR(t.node(0).force.x, -300.0f, 1e-3f); // halfway between F and the threshold
    EXPECT_NEAR(t.node(1).force.x, 300.0f, 1e-3f);
}

TEST_F(Step, CrushedPlasticEdgeNeverGoesBelowTenCentimetres) {
    BodyRig t(Pair(Plastic(1.0f)));
    t.body->Start();
    // With a coefficient of 0, the rule of the previous test would give 1 - 0.99 + 0.1 = 0.11,
    // still above the floor. The coefficient of 1 is what takes the edge down to it.
    Stretch(t, 0.01f);
    EXPECT_EQ(t.edge(0).rest_length, 0.1f);
}

TEST_F(Step, StretchedPlasticEdgeLengthensAndWeakens) {
    BodyRig t(Pair(Plastic(0.0f, 10000.0f)));
    t.body->Start();
    Stretch(t, 1.5f); // x = 0.5, F = -500, delta = 0.5 - 0.1
    const auto e = t.edge(0);
    EXPECT_NEAR(e.rest_length, 1.4f, 1e-6f);
    // The stretch limit is multiplied by the new length: -100 · 1.4.
    EXPECT_NEAR(e.stretch_limit, -140.0f, 1e-3f);
    EXPECT_EQ(e.elastic_limit, 100.0f);
    // Stretching costs strength, unlike compression: it drops by 500 - 100 = 400, the force beyond
    // the threshold.
    EXPECT_NEAR(e.strength, 10000.0f - 400.0f, 1e-2f);
    EXPECT_NEAR(t.node(0).force.x, 300.0f, 1e-3f);
    EXPECT_FALSE(e.broken);
}

// Four edges between nodes 0 and 1; only edge 2 is overloaded when node 1 is pulled away.
SB_Config Group(bool master) {
    SB_Config c;
    c.Nodes = {Node(0, 10, 0), Node(1, 10, 0)};
    // Edge 1 is in a different group, so it must survive even when the master breaks.
    const int groups[] = {1, 2, 1, 1};
    for (int i = 0; i < 4; ++i) {
        SB_Edge e = Edge(0, 1);
        e.DestroyGroup = groups[i];
        if (i == 2) {
            e.DeformLimit = 10.0f;
            e.Strength = 100.0f;
            e.IsMaster = master;
        }
        c.Edges.push_back(e);
    }
    return c;
}

TEST_F(Step, MasterEdgeBreaksItsWholeGroup) {
    // When the master breaks, its own index comes first and the pass over its group then adds 0, 2
    // and 3. Edge 2 is thus listed twice, so the length of the list is not the number of broken
    // edges.
    const struct {
        bool master;
        bool broken[4];
        std::vector<int32_t> listed;
    } cases[] = {
        {false, {false, false, true, false}, {2}},
        {true, {true, false, true, true}, {2, 0, 2, 3}},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.master);
        BodyRig t(Group(tc.master));
        t.body->Start();
        // Moved after Start, so the rest length is still 1 and edge 2 is overloaded in the next
        // step.
        t.node(1).local_position = float3(1.5f, 10, 0);
        t.body->PhysicsUpdate();
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(t.edge(i).broken, tc.broken[i]) << "edge " << i;
        }
        EXPECT_EQ(t.body->brokenEdges, tc.listed);
    }
}

TEST_F(Step, SurfaceNodeKeepsItsLastEdges) {
    // Node 0 has edges to nodes 1, 2 and (optionally) 3; edge 0 is overloaded.
    const struct {
        const char* name;
        int surfaceNode;
        int edgesAtNode0;
        bool breaks;
    } cases[] = {
        {"no surface node", -1, 2, true},
        {"first end on the surface with 2 edges", 0, 2, false},
        {"second end on the surface with 1 edge", 1, 3, false},
        {"first end on the surface with 3 edges", 0, 3, true},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        SB_Config c;
        c.Nodes = {Node(0, 10, 0), Node(1, 10, 0), Node(0, 11, 0), Node(0, 10, 1)};
        SB_Edge weak = Edge(0, 1);
        weak.DeformLimit = 10.0f;
        weak.Strength = 100.0f;
        c.Edges = {weak, Edge(0, 2)};
        if (tc.edgesAtNode0 == 3) {
            c.Edges.push_back(Edge(0, 3));
        }
        BodyRig t(c);
        if (tc.surfaceNode >= 0) {
            t.node(tc.surfaceNode).on_surface = true;
        }
        t.body->Start();
        Stretch(t, 1.5f);
        EXPECT_EQ(t.edge(0).broken, tc.breaks);
        if (!tc.breaks) {
            // Instead of breaking, the edge has its strength reset to twice its elastic limit.
            EXPECT_EQ(t.edge(0).strength, 2.0f * t.edge(0).elastic_limit);
            EXPECT_NE(t.node(0).force.x, 0.0f); // the force is still applied
        } else {
            // The edge that breaks adds no force in that evaluation, so the cleared accumulator
            // stays exactly zero.
            EXPECT_EQ(t.node(0).force, float3::ZERO);
        }
    }
}

TEST_F(Step, ResetRestoresEveryEdgeAndNode) {
    SB_Config c = Group(true);
    // Replaces the edge outside the master's group with one that deforms, so a single run yields
    // both broken edges and a changed rest length to restore.
    c.Edges[1] = Plastic();
    // Differs in size from the compression limit of 100, which lets the checks after Reset tell
    // which of the two the stretch limit is rebuilt from.
    c.Edges[1].DeformLimitExpansion = -150.0f;
    BodyRig t(c);
    t.body->Start();
    t.node(1).local_position = float3(1.5f, 10, 0);
    t.node(1).velocity = float3(3, 2, 1);
    t.node(1).body_contact = true;
    t.node(1).material_id = 4;
    for (int i = 0; i < 20; ++i) {
        t.body->PhysicsUpdate();
    }
    // Without real damage, the checks after the reset would pass for nothing.
    ASSERT_TRUE(t.edge(0).broken);
    ASSERT_NE(t.edge(1).rest_length, t.edge(1).base_rest_length);

    t.body->Reset();
    for (int i = 0; i < 4; ++i) {
        const auto e = t.edge(i);
        EXPECT_FALSE(e.broken);
        EXPECT_EQ(e.rest_length, e.base_rest_length);
        EXPECT_EQ(e.stress, 0.0f);
        EXPECT_EQ(e.strength, e.initial_strength);
        EXPECT_EQ(e.elastic_limit, e.initial_elastic_limit);
        EXPECT_EQ(e.compress_limit, e.initial_elastic_limit);
        EXPECT_EQ(e.stretch_limit, -e.initial_elastic_limit); // not the skeleton's expansion limit
    }
    EXPECT_EQ(t.edge(1).stretch_limit, -100.0f);
    for (int i = 0; i < 2; ++i) {
        const node_cl& n = t.node(i);
        EXPECT_EQ(n.local_position, n.start_position);
        EXPECT_EQ(n.position, n.start_position + t.body->origin);
        EXPECT_EQ(n.velocity, float3::ZERO);
        EXPECT_EQ(n.force, float3::ZERO);
        EXPECT_FALSE(n.in_contact || n.body_contact);
    }
    EXPECT_EQ(t.node(1).material_id, 4); // kept
    // Emptied, or it would grow across resets inside the step, past its reserve.
    EXPECT_TRUE(t.body->brokenEdges.empty());
}

TEST_F(Step, SetPositionMovesNodeZeroThereAndKeepsShapeAndVelocity) {
    SB_Config c;
    c.Nodes = {Node(1, 10, 2), Node(2, 11, 4)};
    BodyRig t(c, 16, 8, {0, 1, 0});
    t.body->Start();
    t.body->PhysicsUpdate();
    // Full copies, because the calls below change the nodes in place.
    const node_cl before0 = t.node(0);
    const node_cl before1 = t.node(1);

    // A zero position with a default rotation leaves the body where it is; it is not moved to the
    // world origin.
    t.body->SetPosition(float3::ZERO, Quaternion());
    EXPECT_EQ(t.node(0).position, before0.position);

    // The position is in world space, so the local one is it minus the origin: (5, 6, 7) - (0, 1,
    // 0) = (5, 5, 7). The half turn passed along does not rotate the nodes, as the unchanged shape
    // shows.
    t.body->SetPosition(float3(5, 6, 7), Quaternion(0, 1, 0, 0));
    EXPECT_EQ(t.node(0).position, float3(5, 6, 7));
    EXPECT_EQ(t.node(0).local_position, float3(5, 5, 7));
    const float3 shape = t.node(1).position - t.node(0).position;
    const float3 shapeBefore = before1.position - before0.position;
    // Shifting the nodes adds rounding, so the shape is compared with a tolerance.
    EXPECT_NEAR(shape.x, shapeBefore.x, 1e-5f);
    EXPECT_NEAR(shape.y, shapeBefore.y, 1e-5f);
    EXPECT_NEAR(shape.z, shapeBefore.z, 1e-5f);
    EXPECT_EQ(t.node(1).velocity, before1.velocity);
    EXPECT_EQ(t.body->origin, float3(0, 1, 0));
}

} // namespace
} // namespace SoftBodyTest
