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

#include "norvik_fixtures/EdgeRef.h"
#include "norvik_fixtures/Scenes.h"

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

/// A soft body constructed by the engine's own initializer from `config`, with the game-side
/// exchange buffers of the fixtures (so the two never differ in how a record is wired).
struct BodyRig : NorvikFixtures::SoftBodyExchange {
    explicit BodyRig(const SB_Config& config, int hitCapacity = 16, int brokenCapacity = 8,
                     norvik_float3 originIn = {0, 0, 0})
        // Only the skeleton's address goes into the record here; the skeleton is filled below.
        : SoftBodyExchange(&skeleton, static_cast<int>(config.Nodes.size()), originIn, hitCapacity,
                           brokenCapacity) {
        skeleton.config = config;
        object = std::make_shared<Object>();
        init_SoftBodyComponent(object, record);
        body = object->GetComponents<SoftBodyComponent>().at(0);
    }

    node_cl& node(int i) { return body->nodes.at(static_cast<size_t>(i)); }
    NorvikFixtures::EdgeRef edge(int i) { return NorvikFixtures::EdgeOf(*body, i); }

    SB_Buffer skeleton;
    std::shared_ptr<Object> object;
    std::shared_ptr<SoftBodyComponent> body;
};

} // namespace SoftBodyTest
