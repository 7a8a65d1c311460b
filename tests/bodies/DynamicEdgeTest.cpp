/*
 * Checks the component that drives one soft-body edge's rest length from a factor owned by the
 * game: a physics update writes starting length × factor into the edge. The tests attach it to a
 * two-node rig before Start, then change the factor or the edge between updates and read the edge
 * back. The factor is passed by address, so the float has to stay alive while the object is
 * stepped. Refused records are checked for their message and for leaving no component behind.
 */
#include <stdexcept>
#include <string>

#include "BodiesTestSupport.h"
#include "softbody/DynamicEdgeComponent.h"

namespace BodiesTest {
namespace {

class DynamicEdge : public AppTest {};

// The nodes lie 2 apart on X at equal height, so the starting length is 2 and a factor f should
// give exactly 2 × f.
SB_Config Pair() {
    SB_Config c;
    c.Nodes = {Node(0, 10, 0), Node(2, 10, 0)};
    c.Edges = {Edge(0, 1)};
    return c;
}

// Goes through the init function that also validates records, and at(0) throws if nothing was
// attached.
std::shared_ptr<DynamicEdgeComponent> Attach(SoftBodyRig& t, const float* factor, int edge = 0) {
    const d_dynamic_edge_comp_data record{edge, 0, factor};
    init_DynamicEdgeComponent(t.object, record);
    return t.object->GetComponents<DynamicEdgeComponent>().at(0);
}

TEST_F(DynamicEdge, FactorScalesTheStartingRestLength) {
    SoftBodyRig t(Pair());
    float factor = 1.0f;
    auto dyn = Attach(t, &factor);
    t.object->Start();
    // Compares addresses: the component writes into the edge itself, not into a copy.
    EXPECT_EQ(dyn->restLength, &t.edge(0).rest_length);
    EXPECT_EQ(dyn->baseLength, 2.0f);
    EXPECT_EQ(dyn->GetPriority(), 9999);

    // Factor 1 keeps the starting length, also after a plastic set changed it.
    t.edge(0).rest_length = 1.7f;
    t.object->PhysicsUpdate();
    EXPECT_EQ(t.edge(0).rest_length, 2.0f);

    factor = 1.25f;
    t.object->PhysicsUpdate();
    EXPECT_EQ(t.edge(0).rest_length, 2.5f);

    // A broken edge ignores its rest length; the component keeps writing it.
    t.edge(0).broken = true;
    factor = 0.5f;
    t.object->PhysicsUpdate();
    EXPECT_EQ(t.edge(0).rest_length, 1.0f);
}

TEST_F(DynamicEdge, FactorZeroPullsTheNodesTogether) {
    SoftBodyRig t(Pair());
    float factor = 0.0f;
    Attach(t, &factor);
    t.object->Start();
    t.object->PhysicsUpdate(); // sets rest length 0; the edge acts from the next step
    EXPECT_EQ(t.edge(0).rest_length, 0.0f);
    // Taken after the update that set the length to 0, so the 20 steps below are measured from
    // here.
    const float gap0 = t.node(1).local_position.x - t.node(0).local_position.x;
    for (int i = 0; i < 20; ++i) {
        t.object->PhysicsUpdate();
    }
    EXPECT_GT(t.node(0).velocity.x, 0.0f);
    EXPECT_LT(t.node(1).velocity.x, 0.0f);
    EXPECT_LT(t.node(1).local_position.x - t.node(0).local_position.x, gap0);
}

TEST_F(DynamicEdge, ResetRestoresThenReappliesTheFactor) {
    SoftBodyRig t(Pair());
    float factor = 0.8f;
    Attach(t, &factor);
    t.object->Start();
    t.object->PhysicsUpdate();
    t.object->ResetObject(); // soft body restores its base length, then one step of every component
    // 2 × 0.8 = 1.6. A reset that only restored the base length would leave 2.0 here.
    EXPECT_FLOAT_EQ(t.edge(0).rest_length, 1.6f);
}

TEST_F(DynamicEdge, BadRecordsAreRejected) {
    float factor = 1.0f;
    {
        auto object = std::make_shared<Object>();
        const d_dynamic_edge_comp_data record{0, 0, &factor};
        try {
            init_DynamicEdgeComponent(object, record);
            FAIL() << "no soft body accepted";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("no soft body"), std::string::npos) << e.what();
        }
        EXPECT_TRUE(object->components.empty());
    }
    // Pair has a single edge, so index 1 is the first one past the end.
    const struct {
        int32_t edge;
        const float* factor;
        const char* message;
    } cases[] = {
        {-1, &factor, "edge_index = -1"}, {1, &factor, "edge_index = 1"}, {0, nullptr, "null factor"}};
    for (const auto& c : cases) {
        SoftBodyRig t(Pair());
        try {
            init_DynamicEdgeComponent(t.object, d_dynamic_edge_comp_data{c.edge, 0, c.factor});
            ADD_FAILURE() << c.message << " accepted";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
        EXPECT_EQ(t.object->components.size(), 1u); // only the soft body
    }
}

} // namespace
} // namespace BodiesTest
