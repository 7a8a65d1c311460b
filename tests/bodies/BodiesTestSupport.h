// A soft body built from an in-memory skeleton through its real construction path, inside an
// object, with the game-side buffers its record points to.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/Application.h"
#include "app/Object.h"
#include "softbody/SkeletonFormat.h"
#include "softbody/SoftBodyComponent.h"
#include "softbody/SoftBodyInit.h"

namespace BodiesTest {

using namespace NorvikEngine;

/// An application (frame time) and a fresh collision world per test.
class AppTest : public ::testing::Test {
protected:
    void SetUp() override { App::CreateApplication(); }
    void TearDown() override { App::DisposeApplication(); }
};

/// A collision-free node.
inline SB_Node Node(float x, float y, float z) {
    SB_Node n;
    n.X = x;
    n.Y = y;
    n.Z = z;
    n.Mass = 1.0f;
    n.Friction = 1.0f;
    n.NoGround = true;
    return n;
}

inline SB_Edge Edge(int a, int b, int type = 1) {
    SB_Edge e;
    e.Node1 = a;
    e.Node2 = b;
    e.Type = type;
    e.Spring = 1000.0f;
    e.DeformLimit = 1e9f;
    e.DeformLimitExpansion = -1e9f;
    e.Strength = 1e9f;
    return e;
}

struct SoftBodyRig {
    explicit SoftBodyRig(const SB_Config& config, norvik_float3 originIn = {0, 0, 0})
        : positions(config.Nodes.size()), origin(originIn) {
        skeleton.config = config;
        record.skeleton = &skeleton;
        record.positions_out = positions.data();
        record.origin_in = &origin;
        record.hit_count_out = &hitCount;
        record.hits_out = hits;
        record.broken_count_out = &brokenCount;
        record.broken_out = broken;
        record.velocity_out = &velocity;
        record.hit_capacity = 4;
        record.broken_capacity = 4;
        record.rotation = norvik_quaternion{0, 0, 0, 1};
        object = std::make_shared<Object>();
        object->id = 7;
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
    norvik_node_hit_record hits[4]{};
    int32_t brokenCount = -1;
    norvik_broken_edge_record broken[4]{};
    d_softbody_comp_data record{};
    std::shared_ptr<Object> object;
    std::shared_ptr<SoftBodyComponent> body;
};

} // namespace BodiesTest
