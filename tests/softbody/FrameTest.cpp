/*
 * Tests what the body does around its physics steps: steering and moving its shocks, and
 * publishing a frame to the caller's buffers. CalcShocksSync picks a direction from the body's
 * tilt, and CalcShocks moves the offset that way and rewrites the shock edges' rest lengths.
 * BridgeWrite then fills in positions, velocity, contact records and broken edges. Most tests set
 * node or edge state by hand and call one of these methods, so the result can be traced to that
 * call.
 */
#include <cmath>

#include "norvik_fixtures/SoftBodyTestSupport.h"

namespace SoftBodyTest {
namespace {

class Frame : public AppTest {};

// Nodes 0 and 1 joined by edges 0 (shock side +1), 1 (side -1) and 2 (side 0, inert).
SB_Config Shocked() {
    SB_Config c;
    c.Nodes = {Node(0, 10, 0), Node(2, 10, 0)};
    c.Edges = {Edge(0, 1), Edge(0, 1), Edge(0, 1)};
    c.Shocks = {SB_ActiveShock{0, 1}, SB_ActiveShock{1, -1}, SB_ActiveShock{2, 0}};
    return c;
}

TEST_F(Frame, ShocksTravelAtTheFixedRateAndRewriteRestLengths) {
    BodyRig t(Shocked());
    t.body->Start();
    // Set by hand, since CalcShocks takes the direction as given and does not look at the tilt.
    t.body->shockDirection = 1;
    t.body->CalcShocks();
    // One step of 0.0005 s at a rate of 0.025 per second gives 0.0000125, a fraction of the base
    // length. The edge of length 2 on side +1 becomes 2.000025, and the one on side -1 becomes
    // 1.999975.
    const float offset = 0.0005f * 0.025f;
    EXPECT_EQ(t.body->shockOffset, offset);
    // Computed in double and narrowed once at the end. The comparison is exact, so rounding the
    // sum to float first could fail it.
    EXPECT_EQ(t.edge(0).rest_length, static_cast<float>((1.0 + offset) * 2.0));
    EXPECT_EQ(t.edge(1).rest_length, static_cast<float>((1.0 - offset) * 2.0));
    EXPECT_EQ(t.edge(2).rest_length, 2.0f);

    // The limit is compared in double: 0.1f lies just above 0.1 and stops the travel.
    t.body->shockOffset = 0.1f;
    t.body->CalcShocks();
    EXPECT_EQ(t.body->shockOffset, 0.1f);
    t.body->shockDirection = -1;
    t.body->shockOffset = -0.1f;
    t.body->CalcShocks();
    EXPECT_EQ(t.body->shockOffset, -0.1f);

    // Direction 0 leaves rest lengths alone, so a plastic set of a shock edge survives.
    t.body->shockDirection = 0;
    t.edge(0).rest_length = 1.5f;
    t.body->CalcShocks();
    EXPECT_EQ(t.edge(0).rest_length, 1.5f);
}

TEST_F(Frame, ShockControlFollowsTheTilt) {
    // A positive timer is a pause. A tilt of 0.1 against the running direction stops the shocks
    // and starts a pause of 3; a tilt of 0.5 overrides even a pause of 5 and sets the timer to -1.
    // Where the pause runs out, 0.01 - 0.0165 is negative, so the direction is chosen in that same
    // call. At 0.005 the body counts as level.
    const struct {
        const char* name;
        float tilt; // rad, of the centre-to-Y-node direction
        int direction;
        float timer;
        float frameTime;
        int expectDirection;
        float expectTimer;
    } cases[] = {
        {"level", 0.005f, 1, -1.0f, 0.0f, 0, -1.0f},
        {"paused", 0.1f, 0, 1.0f, 0.0f, 0, 1.0f},
        {"pause runs out with the frame time", 0.1f, 0, 0.01f, 0.0165f, 1, 0.01f - 0.0165f},
        {"steep tilt cancels the pause", 0.5f, 0, 5.0f, 0.0f, 1, -1.0f},
        {"steep negative tilt", -0.5f, 0, 5.0f, 0.0f, -1, -1.0f},
        {"tilt up keeps extending", 0.1f, 1, -0.5f, 0.0f, 1, -0.5f},
        {"reversal pauses", 0.1f, -1, -0.5f, 0.0f, 0, 3.0f},
        {"negative reversal pauses", -0.1f, 1, -0.5f, 0.0f, 0, 3.0f},
        {"tilt down retracts", -0.1f, 0, -0.5f, 0.0f, -1, -0.5f},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        SB_Config c;
        c.Nodes = {Node(0, 0, 0), Node(0, 0, 0)};
        c.Axis = SB_Axis{1, 0, 0, 0}; // Center node 1, Y node 0
        BodyRig t(c);
        // Node 0 stays at the origin and node 1 sits at distance 1 in the YZ plane, so the height
        // difference is the sine of the tilt.
        t.node(1).local_position = float3(0, std::sin(tc.tilt), std::cos(tc.tilt));
        t.body->shockDirection = tc.direction;
        t.body->shockTimer = tc.timer;
        // The frame time belongs to the application, not the body, so every case sets it, even to
        // zero.
        App::GetApp()->frameTime = tc.frameTime;
        t.body->CalcShocksSync();
        EXPECT_EQ(t.body->shockDirection, tc.expectDirection);
        EXPECT_FLOAT_EQ(t.body->shockTimer, tc.expectTimer);
        EXPECT_EQ(t.body->shockOffset, 0.0f); // the control only changes its own state
    }
}

TEST_F(Frame, PublishesSnapshotPositionsAndNodeZeroVelocity) {
    SB_Config c;
    c.Nodes = {Node(0, 10, 0), Node(1, 10, 0)};
    BodyRig t(c, 4, 4, {100, 0, 0});
    t.body->Start();
    t.body->PhysicsUpdate();
    t.body->Sync();
    const float3 synced = t.node(1).position;
    // Positions come from the snapshot taken by Sync, whereas the velocity checked below is node
    // 0's current one, already one step newer.
    t.body->PhysicsUpdate(); // after the job's Sync: not yet visible
    t.body->BridgeWrite();
    EXPECT_EQ(float3(t.positions[1]), synced);
    EXPECT_EQ(float3(t.velocity), t.node(0).velocity);
    EXPECT_EQ(t.hitCount, 0);
    EXPECT_EQ(t.body->stepsSinceWrite, 0);
}

TEST_F(Frame, HitRecordsCarryTheMeanContactForceLowestNodesFirst) {
    SB_Config c;
    for (int i = 0; i < 5; ++i) {
        c.Nodes.push_back(Node(static_cast<float>(i), 10, 0, 1.0f, i == 0));
    }
    BodyRig t(c, 2);
    // Start comes first because it runs a step of its own, which could overwrite contact state set
    // by hand.
    t.body->Start();
    // Node 0 never reports (NoGround); nodes 1, 3 and 4 touch something; capacity 2.
    const bool ground[] = {true, true, false, false, true};
    const bool body[] = {false, false, false, true, false};
    for (int i = 0; i < 5; ++i) {
        node_cl& n = t.node(i);
        // Either kind of contact is enough to be reported: node 3 has body contact without ground
        // contact.
        n.in_contact = ground[i];
        n.body_contact = body[i];
        // Divided by the four steps set below, the sum (4i, 8, 12) gives a mean of (i, 2, 3).
        n.accumulated_contact_force = float3(4.0f * static_cast<float>(i), 8, 12);
        n.slip_velocity = float3(1, 0, static_cast<float>(i));
        n.slip = 0.5f * static_cast<float>(i);
        n.material_id = 10 + i;
    }
    t.body->stepsSinceWrite = 4;
    t.body->BridgeWrite();

    ASSERT_EQ(t.hitCount, 2);
    const int reported[] = {1, 3};
    for (int r = 0; r < 2; ++r) {
        const int i = reported[r];
        const norvik_node_hit_record& hit = t.hits[static_cast<size_t>(r)];
        EXPECT_EQ(hit.node_index, i);
        EXPECT_EQ(float3(hit.position), t.node(i).position);
        EXPECT_EQ(float3(hit.force), float3(static_cast<float>(i), 2, 3));
        EXPECT_EQ(float3(hit.slip_velocity), float3(1, 0, static_cast<float>(i)));
        EXPECT_EQ(hit.slip, 0.5f * static_cast<float>(i));
        EXPECT_EQ(hit.material_id, 10 + i);
        // A published force is cleared, so that the next record covers only the steps after this
        // one.
        EXPECT_EQ(t.node(i).accumulated_contact_force, float3::ZERO);
    }
    // Past the capacity: not reported, still accumulating.
    EXPECT_EQ(t.node(4).accumulated_contact_force, float3(16, 8, 12));
    EXPECT_EQ(t.node(0).accumulated_contact_force, float3(0, 8, 12));
}

TEST_F(Frame, FrameWithoutStepsPublishesFiniteForces) {
    SB_Config c;
    c.Nodes = {Node(0, 10, 0, 1.0f, false)};
    BodyRig t(c);
    t.body->Start();
    // This write clears the step counted by Start, which leaves the second write with zero steps.
    t.body->BridgeWrite();
    t.node(0).in_contact = true;
    t.node(0).accumulated_contact_force = float3(3, 6, 9);
    t.body->BridgeWrite(); // stepsSinceWrite is 0: nothing to average over
    ASSERT_EQ(t.hitCount, 1);
    // Dividing by zero steps would publish infinities; a zero force is published instead.
    EXPECT_EQ(float3(t.hits[0].force), float3::ZERO);
    EXPECT_EQ(t.node(0).accumulated_contact_force, float3(3, 6, 9)); // kept for the next frame
}

TEST_F(Frame, ZeroHitCapacityNeverReports) {
    SB_Config c;
    c.Nodes = {Node(0, -1, 0, 1.0f, false)};
    BodyRig t(c, 0);
    t.body->Start();
    t.body->PhysicsUpdate();
    // Proves that the node really touches the ground, so the empty result below is due to the
    // capacity.
    ASSERT_TRUE(t.node(0).in_contact);
    t.body->BridgeWrite();
    EXPECT_EQ(t.hitCount, 0);
}

TEST_F(Frame, BrokenEdgeChannelPublishesEachBreakOnce) {
    SB_Config c;
    c.Nodes = {Node(0, 10, 0), Node(1, 10, 0), Node(2, 10, 0), Node(3, 10, 0)};
    c.Edges = {Edge(0, 1), Edge(1, 2), Edge(2, 3), Edge(3, 0)};
    BodyRig t(c, 4, 2);
    t.body->Start();
    t.body->BridgeWrite();
    EXPECT_EQ(t.brokenCount, 0);

    // Broken out of index order on purpose, to show that records are sorted by edge and not by
    // time of breaking.
    for (int e : {3, 1, 2}) {
        t.edge(e).broken = true;
    }
    t.body->BridgeWrite(); // capacity 2: lowest edge indices first, the rest next frame
    ASSERT_EQ(t.brokenCount, 2);
    EXPECT_EQ(t.broken[0].node1, 1);
    EXPECT_EQ(t.broken[0].node2, 2);
    EXPECT_EQ(t.broken[1].node1, 2);
    EXPECT_EQ(t.broken[1].node2, 3);
    // Edge 3 did not fit last time and follows now; edges 1 and 2 are not repeated.
    t.body->BridgeWrite();
    ASSERT_EQ(t.brokenCount, 1);
    EXPECT_EQ(t.broken[0].node1, 3);
    EXPECT_EQ(t.broken[0].node2, 0);
    t.body->BridgeWrite();
    EXPECT_EQ(t.brokenCount, 0);

    // After a reset the edges are whole again and may break (and be reported) anew.
    t.body->Reset();
    t.edge(1).broken = true;
    // Edge 1 was already published before the reset, so this also shows that the reset forgets
    // what has been reported.
    t.body->BridgeWrite();
    ASSERT_EQ(t.brokenCount, 1);
    EXPECT_EQ(t.broken[0].node1, 1);
}

} // namespace
} // namespace SoftBodyTest
