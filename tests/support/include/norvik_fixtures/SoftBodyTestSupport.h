// A soft body built from an in-memory skeleton through the real construction path, with its
// game-side buffers, for white-box tests of the step and the frame publication.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/Application.h"
#include "app/Object.h"
#include "softbody/SkeletonFormat.h"
#include "softbody/SoftBodyComponent.h"
#include "softbody/SoftBodyInit.h"

namespace SoftBodyTest {

using namespace NorvikEngine;

/// Application (for the frame time) and a fresh collision world per test.
class AppTest : public ::testing::Test {
protected:
    void SetUp() override { App::CreateApplication(); }
    void TearDown() override { App::DisposeApplication(); }
};

inline SB_Node Node(float x, float y, float z, float mass = 1.0f, bool noGround = true) {
    SB_Node n;
    n.X = x;
    n.Y = y;
    n.Z = z;
    n.Mass = mass;
    n.Friction = 1.0f;
    n.NoGround = noGround;
    return n;
}

inline SB_Edge Edge(int a, int b, int type = 1, float spring = 1000.0f, float damping = 0.0f) {
    SB_Edge e;
    e.Node1 = a;
    e.Node2 = b;
    e.Type = type;
    e.Spring = spring;
    e.Damping = damping;
    e.DeformLimit = 1e9f;
    e.DeformLimitExpansion = -1e9f;
    e.Strength = 1e9f;
    return e;
}

/// Two collision-free nodes 1 m apart along x, joined by one edge.
inline SB_Config Pair(const SB_Edge& edge) {
    SB_Config c;
    c.Nodes = {Node(0, 10, 0), Node(1, 10, 0)};
    c.Edges = {edge};
    return c;
}

struct BodyRig {
    explicit BodyRig(const SB_Config& config, int hitCapacity = 16, int brokenCapacity = 8,
                     norvik_float3 originIn = {0, 0, 0})
        : positions(config.Nodes.size()), origin(originIn), hits(static_cast<size_t>(hitCapacity)),
          broken(static_cast<size_t>(brokenCapacity)) {
        skeleton.config = config;
        record.skeleton = &skeleton;
        record.positions_out = positions.data();
        record.origin_in = &origin;
        record.hit_count_out = &hitCount;
        record.hits_out = hits.data();
        record.broken_count_out = &brokenCount;
        record.broken_out = broken.data();
        record.velocity_out = &velocity;
        record.hit_capacity = hitCapacity;
        record.broken_capacity = brokenCapacity;
        record.rotation = norvik_quaternion{0, 0, 0, 1};
        object = std::make_shared<Object>();
        init_SoftBodyComponent(object, record);
        body = object->GetComponents<SoftBodyComponent>().at(0);
    }

    node_cl& node(int i) { return body->nodes.at(static_cast<size_t>(i)); }
    edge_cl& edge(int i) { return body->edges.at(static_cast<size_t>(i)); }

    SB_Buffer skeleton;
    std::vector<norvik_float3> positions;
    norvik_float3 origin{};
    norvik_float3 velocity{};
    int32_t hitCount = -1;
    std::vector<norvik_node_hit_record> hits;
    int32_t brokenCount = -1;
    std::vector<norvik_broken_edge_record> broken;
    d_softbody_comp_data record{};
    std::shared_ptr<Object> object;
    std::shared_ptr<SoftBodyComponent> body;
};

} // namespace SoftBodyTest
