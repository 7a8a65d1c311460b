/*
 * Checks how a soft body is built from a skeleton description. A bad skeleton must be refused with
 * an exception that names the faulty item, and the object must be left without components; a good
 * one is copied into the runtime nodes and edges, from which per-node connectivity lists are made.
 * The refusal test calls the component initializer with a raw record, while the others build
 * through BodyRig, which also supplies the output buffers.
 */
#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>

#include "app/Initializer.h"
#include "norvik_fixtures/SoftBodyTestSupport.h"

namespace SoftBodyTest {
namespace {

class Construction : public AppTest {};

// A small skeleton that passes every check, with three nodes and three edges, so valid indices run
// from 0 to 2. Each refusal case spoils one thing in a fresh copy, which leaves that as the reason
// for the refusal.
SB_Config Triangle() {
    SB_Config c;
    c.Nodes = {Node(0, 1, 0), Node(1, 1, 0), Node(0, 2, 0)};
    c.Edges = {Edge(0, 1), Edge(1, 2), Edge(2, 0)};
    c.Shocks = {SB_ActiveShock{1, 1}};
    c.Axis = SB_Axis{0, 1, 2, 0};
    return c;
}

TEST_F(Construction, RefusesBadSkeletonsNamingTheItemAndRegistersNothing) {
    struct Case {
        const char* name;
        std::function<void(SB_Config&)> spoil;
        const char* message;
    };
    // An index of 3 is the first one past the end, for nodes and edges alike. Edge 1 starts at
    // node 1, so setting its Node2 to 1 makes it a loop. The messages are matched as substrings,
    // so wording around them may change.
    const Case cases[] = {
        {"no nodes", [](SB_Config& c) { c = SB_Config{}; }, "no nodes"},
        {"edge end past the nodes", [](SB_Config& c) { c.Edges[2].Node1 = 3; }, "edge 2 Node1 = 3"},
        {"negative edge end", [](SB_Config& c) { c.Edges[0].Node2 = -1; }, "edge 0 Node2 = -1"},
        {"shock past the edges", [](SB_Config& c) { c.Shocks[0].EdgeId = 3; }, "shock 0 EdgeId = 3"},
        {"axis node past the nodes", [](SB_Config& c) { c.Axis.Z = 7; }, "axis Z = 7"},
        {"negative axis centre", [](SB_Config& c) { c.Axis.Center = -2; }, "axis Center = -2"},
        {"edge from a node to itself", [](SB_Config& c) { c.Edges[1].Node2 = 1; },
         "edge 1 joins nodes 1 and 1"},
        {"non-finite node", [](SB_Config& c) { c.Nodes[1].Y = std::nanf(""); }, "node 1 Y"},
        {"massless node", [](SB_Config& c) { c.Nodes[2].Mass = 0; }, "node 2 Mass"},
        {"non-finite edge", [](SB_Config& c) { c.Edges[2].Damping = INFINITY; }, "edge 2 Damping"},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        SB_Buffer skeleton;
        skeleton.config = Triangle();
        tc.spoil(skeleton.config);
        d_softbody_comp_data record{};
        // The record holds a plain pointer, so the skeleton has to stay alive until the call
        // returns.
        record.skeleton = &skeleton;
        auto object = std::make_shared<Object>();
        try {
            Initializer::InitializeComponent(object, TypeId::SoftBody, &record);
            // Reached only when nothing was thrown. It records the failure without leaving the
            // loop, so the remaining cases still run.
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(tc.message), std::string::npos) << e.what();
        }
        // A refusal must not leave a half-built component on the object.
        EXPECT_TRUE(object->components.empty());
    }

    d_softbody_comp_data noSkeleton{};
    auto object = std::make_shared<Object>();
    // The inner handler checks the message and then rethrows, because the outer macro needs to see
    // the exception too.
    EXPECT_THROW(
        {
            try {
                Initializer::InitializeComponent(object, TypeId::SoftBody, &noSkeleton);
            } catch (const std::runtime_error& e) {
                EXPECT_NE(std::string(e.what()).find("null skeleton"), std::string::npos);
                throw;
            }
        },
        std::runtime_error);
    EXPECT_TRUE(object->components.empty());
}

TEST_F(Construction, CopiesSkeletonFieldsAndWiresTheRecord) {
    SB_Config c = Triangle();
    c.Nodes[1].Friction = 0.7f;
    c.Nodes[1].NoGround = false;
    c.Nodes[1].Mass = 3.5f;
    SB_Edge& e = c.Edges[1];
    // The numbers differ from field to field, so two fields swapped in the copy would show up.
    e.Spring = 11;
    e.Damping = 12;
    e.DeformLimit = 13;
    e.DeformLimitExpansion = -14;
    e.Strength = 15;
    e.Stress = 16;
    e.PlasticCoef = 0.25f;
    e.Shortbound = 0.3f;
    e.Longbound = 0.4f;
    e.Precompression = 0.9f;
    e.Type = 3;
    e.DestroyGroup = 7;
    e.IsMaster = true;
    e.SbdSpring = 17;
    e.SbdDamp = 18;

    // Hit capacity 5 and broken-edge capacity 4, read back from the body below.
    BodyRig t(c, 5, 4);
    const node_cl& n = t.node(1);
    EXPECT_EQ(n.index, 1);
    EXPECT_EQ(n.local_position, float3(1, 1, 0));
    EXPECT_EQ(n.Mass, 3.5f);
    EXPECT_EQ(n.Friction, 0.7f);
    EXPECT_FALSE(n.NoGround);
    EXPECT_FALSE(n.on_surface);

    const auto edge = t.edge(1);
    EXPECT_EQ(edge.node1, 1);
    EXPECT_EQ(edge.node2, 2);
    EXPECT_EQ(edge.elastic_limit, 13);
    // One skeleton limit fills both the elastic and the compression limit; the stretch limit has
    // its own source.
    EXPECT_EQ(edge.compress_limit, 13);
    EXPECT_EQ(edge.stretch_limit, -14); // sign kept: compared with the signed force
    EXPECT_EQ(edge.strength, 15);
    EXPECT_EQ(edge.stress, 16);
    EXPECT_EQ(edge.plastic_coef, 0.25f);
    EXPECT_EQ(edge.short_bound, 0.3f);
    EXPECT_EQ(edge.long_bound, 0.4f);
    EXPECT_EQ(edge.precompression, 0.9f);
    EXPECT_EQ(edge.type, 3);
    EXPECT_EQ(edge.destroy_group, 7);
    EXPECT_TRUE(edge.is_master);
    EXPECT_EQ(edge.sbd_spring, 17);
    EXPECT_EQ(edge.sbd_damp, 18);
    EXPECT_EQ(edge.rest_length, 0.0f); // Start measures it

    EXPECT_EQ(t.body->nodeCount, 3);
    EXPECT_EQ(t.body->edgeCount, 3);
    ASSERT_EQ(t.body->shocks.size(), 1u);
    EXPECT_EQ(t.body->shocks[0].edge_id, 1);
    EXPECT_EQ(t.body->axis.Y, 2);
    EXPECT_EQ(t.body->hitCapacity, 5);
    EXPECT_EQ(t.body->brokenCapacity, 4);
    // The body keeps the address of the caller's array, so that array must not move or be freed
    // while the body writes to it.
    EXPECT_EQ(t.body->hitsOut, t.hits.data());
    EXPECT_EQ(t.body->GetPriority(), 0);
}

TEST_F(Construction, ConnectivityListsEveryEdgeEndInEdgeOrder) {
    SB_Config c;
    c.Nodes = {Node(0, 1, 0), Node(1, 1, 0), Node(2, 1, 0)};
    // A doubled pair (an edge from a node to itself is refused: it has no direction).
    c.Edges = {Edge(0, 1), Edge(1, 0), Edge(1, 2)};
    BodyRig t(c);
    const auto& edges = t.body->nodeEdges;
    const auto& neighbours = t.body->nodeNeighbours;
    // Both lists run in parallel: entry k of a node's neighbours is the far end of entry k of its
    // edges. Node 1 meets edges 0, 1 and 2, whose far ends are 0, 0 and 2.
    EXPECT_EQ(edges[0], (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(edges[1], (std::vector<int32_t>{0, 1, 2}));
    EXPECT_EQ(edges[2], (std::vector<int32_t>{2}));
    EXPECT_EQ(neighbours[0], (std::vector<int32_t>{1, 1}));
    EXPECT_EQ(neighbours[1], (std::vector<int32_t>{0, 0, 2}));
    EXPECT_EQ(neighbours[2], (std::vector<int32_t>{1}));

    EXPECT_EQ(t.body->GetNumActiveConnectedEdges(1), 3); // both copies of the pair count
    // The flag is read when counting, so a break needs no change to the lists: 3 becomes 2.
    t.edge(1).broken = true;
    EXPECT_EQ(t.body->GetNumActiveConnectedEdges(1), 2);

    // A node without edges must give an empty list and a count of zero.
    SB_Config lone;
    lone.Nodes = {Node(0, 1, 0)};
    BodyRig single(lone);
    EXPECT_EQ(single.body->GetNumActiveConnectedEdges(0), 0);
}

} // namespace
} // namespace SoftBodyTest
