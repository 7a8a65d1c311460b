// Body-to-body contact: kd-tree, broad phase, narrow phase with its skin, back-face test, adaptive
// skipping, force resolution, and the body collider's construction checks.
#include <algorithm>
#include <cmath>
#include <random>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "app/Object.h"
#include "collision/CollisionManager.h"
#include "collision/NodesColliderComponent.h"
#include "collision/TriangleCollisionProcessor.h"
#include "softbody/SoftBodyComponent.h"

using NorvikEngine::CollisionManager;
using NorvikEngine::float3;
using NorvikEngine::node_cl;
using NorvikEngine::NodesColliderComponent;
using NorvikEngine::SoftBodyComponent;
using NorvikEngine::TriangleCollisionProcessor;

namespace {

// A body made by hand: nodes at the given positions (1 kg, friction 1, at rest), no edges.
struct HandBody {
    std::shared_ptr<SoftBodyComponent> body = std::make_shared<SoftBodyComponent>();
    std::shared_ptr<NodesColliderComponent> collider = std::make_shared<NodesColliderComponent>();

    HandBody(CollisionManager& world, const std::vector<float3>& positions,
             const std::vector<NorvikEngine::node_collider_triangle>& triangles) {
        body->nodeCount = static_cast<int32_t>(positions.size());
        body->nodes.resize(positions.size());
        body->nodeNeighbours.resize(positions.size());
        for (size_t i = 0; i < positions.size(); ++i) {
            node_cl& n = body->nodes[i];
            n.index = static_cast<int32_t>(i);
            n.Mass = 1.0f;
            n.Friction = 1.0f;
            n.position = positions[i];
        }
        collider->soft_body = body;
        collider->triangles = triangles;
        collider->triangle_count = static_cast<int32_t>(triangles.size());
        collider->node_count = body->nodeCount;
        collider->collision_nodes.resize(positions.size());
        // Every node is a surface node, so single points can be tested too.
        for (auto& flags : collider->collision_nodes) {
            flags.collider_vertex = true;
        }
        NorvikEngine::UpdateCollcabContacterNodes(body, collider);
        collider->processor = std::make_unique<TriangleCollisionProcessor>(collider.get());
        collider->world = &world;
        world.AddNodeCollider(collider.get());
        collider->RecalculateBounds();
    }
    node_cl& Node(int i) { return body->nodes[static_cast<size_t>(i)]; }
};

// One step of the body-contact phase for all bodies: first phase (bounds, flags), then the late
// phase of each, then every recorded contact is applied, as the physics job does.
void Step(std::initializer_list<HandBody*> bodies) {
    for (HandBody* b : bodies) {
        b->collider->PhysicsUpdate();
    }
    for (HandBody* b : bodies) {
        b->collider->LatePhysicsUpdate();
    }
    if (bodies.size() != 0) {
        (*bodies.begin())->collider->world->ApplyBodyContacts();
    }
}

// A 1 m triangle in the plane y = 0 with normal +Y: corners a (0,0,0), b (0,0,1), c (1,0,0), plus a
// far node that widens the body's bounds.
std::vector<float3> FloorTriangle() {
    return {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {3, 0.5f, 3}};
}

TEST(KdTree, TreeSizes) {
    struct Case {
        int32_t total;
        size_t size;
    };
    for (const Case c :
         {Case{0, 1}, Case{1, 2}, Case{2, 4}, Case{3, 8}, Case{4, 8}, Case{5, 16}, Case{300, 1024}}) {
        EXPECT_EQ(TriangleCollisionProcessor::TreeSize(c.total), c.size) << c.total;
    }
}

TEST(KdTree, RangeQueryFindsExactlyThePointsInTheBoxAsThePointsMove) {
    // Random point clouds of several sizes (with duplicates along an axis) against random boxes,
    // compared with a brute-force scan, while the points drift a little (refits) and now and then
    // jump far (the loosened tree rebuilds itself).
    std::mt19937 rng(12345);
    std::uniform_real_distribution<float> coord(-2.0f, 2.0f);
    std::uniform_real_distribution<float> drift(-0.05f, 0.05f);
    NodesColliderComponent owner;
    for (int total : {1, 2, 3, 4, 5, 7, 8, 9, 16, 33, 100}) {
        std::vector<float3> points(static_cast<size_t>(total));
        for (auto& p : points) {
            p = {coord(rng), std::round(coord(rng)), coord(rng)}; // y on a few values: ties
        }
        TriangleCollisionProcessor proc(&owner);
        proc.point_total = total;
        for (int k = 0; k < total; ++k) {
            proc.elements.push_back({k, &points[static_cast<size_t>(k)]});
        }
        proc.tree.assign(TriangleCollisionProcessor::TreeSize(total), {});
        proc.RebuildTree();
        for (int q = 0; q < 60; ++q) {
            for (auto& p : points) {
                p += q % 20 == 19 ? float3(coord(rng), coord(rng), coord(rng))
                                  : float3(drift(rng), drift(rng), 0);
            }
            proc.RefitTree();
            const float3 a(coord(rng), coord(rng), coord(rng));
            const float r = 0.2f + 0.1f * static_cast<float>(q % 10);
            proc.query(a, a, a, r);
            std::vector<int32_t> expected;
            for (int k = 0; k < total; ++k) {
                const float3& p = points[static_cast<size_t>(k)];
                if (p.x >= a.x - r && p.x <= a.x + r && p.y >= a.y - r && p.y <= a.y + r && p.z >= a.z - r &&
                    p.z <= a.z + r) {
                    expected.push_back(k);
                }
            }
            EXPECT_EQ(proc.results, expected) << "total " << total << ", query " << q;
        }
    }
}

TEST(KdTree, PartitionPutsTheMedianInTheMiddle) {
    std::vector<float3> points;
    for (float x : {5.0f, 1.0f, 4.0f, 1.0f, 3.0f, 9.0f, 2.0f}) {
        points.push_back({x, 0, 0});
    }
    NodesColliderComponent owner;
    TriangleCollisionProcessor proc(&owner);
    for (int k = 0; k < 7; ++k) {
        proc.elements.push_back({k, &points[static_cast<size_t>(k)]});
    }
    float lo = 0, hi = 0;
    proc.partintwo(0, 3, 7, 0, lo, hi);
    EXPECT_EQ(proc.elements[3].position->x, 3.0f);
    for (int k = 0; k < 3; ++k) {
        EXPECT_LE(proc.elements[static_cast<size_t>(k)].position->x, 3.0f);
    }
    for (int k = 4; k < 7; ++k) {
        EXPECT_GE(proc.elements[static_cast<size_t>(k)].position->x, 3.0f);
    }
    EXPECT_EQ(lo, 1.0f);
    EXPECT_EQ(hi, 9.0f);
}

TEST(BodyContact, SkinAndTriangleEdges) {
    struct Case {
        const char* name;
        float3 point;
        float3 velocity;
        float push; // expected sign of the force along y on the point; 0: no contact
    };
    const Case cases[] = {
        {"0.02 above, inside: depth 0", {0.2f, 0.02f, 0.2f}, {0, -1, 0}, 1},
        {"0.01 above", {0.2f, 0.01f, 0.2f}, {0, -1, 0}, 1},
        {"0.021 above", {0.2f, 0.021f, 0.2f}, {0, -1, 0}, 0},
        // Without neighbours to vote, a point under the plane came from below: pushed down.
        {"0.01 below, moving up", {0.2f, -0.01f, 0.2f}, {0, 1, 0}, -1},
        {"on the plane, outside an edge (u < 0)", {0.2f, 0.0f, -0.01f}, {0, -1, 0}, 0},
        {"on the plane, beyond the hypotenuse", {0.6f, 0.0f, 0.6f}, {0, -1, 0}, 0},
    };
    for (const Case& c : cases) {
        CollisionManager world;
        HandBody a(world, FloorTriangle(), {{0, 1, 2}});
        HandBody b(world, {c.point}, {});
        b.Node(0).velocity = c.velocity;
        Step({&a, &b});
        const bool contact = c.push != 0;
        EXPECT_EQ(b.Node(0).body_contact, contact) << c.name;
        EXPECT_EQ(a.Node(0).body_contact, contact) << c.name;
        EXPECT_FALSE(a.Node(3).body_contact) << c.name;
        if (contact) {
            const float fy = b.Node(0).force.y;
            EXPECT_GT(fy * c.push, 0.0f) << c.name;
            // The corners take the opposite force in proportion to their weights (0.2, 0.2, 0.6).
            const float3 sum = b.Node(0).force + a.Node(0).force + a.Node(1).force + a.Node(2).force;
            EXPECT_NEAR(sum.y, 0.0f, 1e-5f * std::abs(fy)) << c.name;
            EXPECT_NEAR(a.Node(0).force.y, -0.6f * fy, 1e-5f * std::abs(fy)) << c.name;
            EXPECT_NEAR(a.Node(1).force.y, -0.2f * fy, 1e-5f * std::abs(fy)) << c.name;
        } else {
            EXPECT_EQ(b.Node(0).force, float3::ZERO) << c.name;
        }
    }
}

TEST(BodyContact, ForceUsesReducedMassAndRelativeVelocity) {
    // Point at the centroid-ish weights over a moving triangle: the contact law sees
    // m = mP·mT/(mP + mT) and V = vP − vT, so a triangle moving with the point gives no approach.
    CollisionManager world;
    HandBody a(world, FloorTriangle(), {{0, 1, 2}});
    HandBody b(world, {{0.25f, 0.01f, 0.25f}}, {});
    for (int i = 0; i < 3; ++i) {
        a.Node(i).velocity = {0, -1, 0};
        a.Node(i).Mass = 2.0f;
    }
    b.Node(0).velocity = {0, -1, 0};
    Step({&a, &b});
    // Same velocity, no applied force: nothing presses, yet the contact is noted.
    EXPECT_EQ(b.Node(0).force, float3::ZERO);
    EXPECT_TRUE(b.Node(0).body_contact);

    // Now the point approaches at 1 m/s relative: Fn = −m·(0.8·vn − 0.2·d/dt)/dt with m = 2/3 kg
    // and depth 0.02 − 0.01.
    b.Node(0).velocity = {0, -2, 0};
    b.Node(0).force = float3::ZERO;
    Step({&a, &b});
    const float m = 1.0f * 2.0f / (1.0f + 2.0f);
    const float dt = 0.0005f;
    const float fn = -m * (0.8f * -1.0f - 0.2f * (0.02f - 0.01f) / dt) / dt;
    EXPECT_NEAR(b.Node(0).force.y, fn, 1e-3f * fn);
}

TEST(BodyContact, BackFaceTestVotesWithNeighbours) {
    node_cl p;
    p.position = {0, -0.01f, 0};
    std::vector<node_cl> nodes(5);
    for (int i = 0; i < 5; ++i) {
        nodes[static_cast<size_t>(i)].position = {0.1f * i, 0.5f, 0}; // all above the plane (+Y side)
    }
    const float3 up = float3::UNIT_Y;
    struct Case {
        const char* name;
        float w;
        std::vector<int32_t> neighbours;
        bool back;
    };
    const Case cases[] = {
        {"three neighbours: the sign of w alone", -0.01f, {0, 1, 2}, true},
        {"in front, no neighbours", 0.01f, {}, false},
        {"four neighbours in front outvote w < 0", -0.01f, {0, 1, 2, 3}, false},
        {"five neighbours in front", -0.01f, {0, 1, 2, 3, 4}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TriangleCollisionProcessor::BackfaceCollisionTest(c.w, up, p, c.neighbours, nodes.data()),
                  c.back)
            << c.name;
    }
    // Four neighbours behind the plane and w > 0: 3 − 4 < 0, reversed.
    for (auto& n : nodes) {
        n.position.y = -0.5f;
    }
    EXPECT_TRUE(TriangleCollisionProcessor::BackfaceCollisionTest(0.01f, up, p, {0, 1, 2, 3}, nodes.data()));

    // Through the narrow phase: a point 0.01 under the plane with three neighbours is a back-face
    // contact at depth 0.01 against −Y, so it is pushed down.
    CollisionManager world;
    HandBody a(world, FloorTriangle(), {{0, 1, 2}});
    HandBody b(world, {{0.2f, -0.01f, 0.2f}, {5, 5, 5}, {5, 6, 5}, {6, 5, 5}}, {});
    b.body->nodeNeighbours[0] = {1, 2, 3};
    b.Node(0).velocity = {0, 1, 0};
    Step({&a, &b});
    EXPECT_TRUE(b.Node(0).body_contact);
    EXPECT_LT(b.Node(0).force.y, 0.0f);
}

TEST(BodyContact, BroadPhaseNeedsTouchingBounds) {
    CollisionManager world;
    HandBody a(world, FloorTriangle(), {{0, 1, 2}});
    HandBody far(world, {{10, 10, 10}}, {});
    HandBody near(world, {{3.08f, 0.5f, 3.0f}}, {}); // within the 0.05 margins of a's far node
    a.collider->RecalculateBounds();
    EXPECT_TRUE(a.collider->processor->CheckCollision(world));
    EXPECT_EQ(a.collider->processor->candidates.size(), 1u);
    EXPECT_EQ(a.collider->processor->candidates[0], near.collider.get());
    EXPECT_EQ(a.collider->processor->point_total, 1);

    CollisionManager apart;
    HandBody c(apart, FloorTriangle(), {{0, 1, 2}});
    HandBody d(apart, {{3.2f, 0.5f, 3.0f}}, {}); // 0.2 m away: margins of 0.05 + 0.05 do not meet
    EXPECT_FALSE(c.collider->processor->CheckCollision(apart));
    EXPECT_TRUE(c.collider->processor->candidates.empty());
}

TEST(BodyContact, DistantTrianglesAreTestedWithGrowingGaps) {
    CollisionManager world;
    HandBody a(world, FloorTriangle(), {{0, 1, 2}});
    HandBody b(world, {{2.9f, 0.4f, 2.9f}}, {}); // inside a's bounds, far from its triangle
    auto& interrupter = a.collider->processor->interrupters[0];
    // A test leaves skipped at 0; a skipped step leaves it at 1 or more.
    std::vector<int> tested;
    for (int step = 1; step <= 200; ++step) {
        Step({&a, &b});
        if (interrupter.skipped == 0) {
            tested.push_back(step);
        }
    }
    EXPECT_EQ(std::vector<int>(tested.begin(), tested.begin() + 4), (std::vector<int>{1, 3, 6, 10}));
    std::vector<int> gaps;
    for (size_t i = 1; i < tested.size(); ++i) {
        gaps.push_back(tested[i] - tested[i - 1] - 1);
    }
    ASSERT_GE(gaps.size(), 15u);
    for (size_t i = 0; i < gaps.size(); ++i) {
        EXPECT_EQ(gaps[i], std::min<int>(static_cast<int>(i) + 1, 13)) << "gap " << i;
    }

    // A contact resets the gap: the point moves into the skin and the triangle is then tested
    // every step.
    b.Node(0).position = {0.2f, 0.01f, 0.2f};
    b.Node(0).velocity = {0, -1, 0};
    int contacts = 0;
    for (int step = 0; step < 20; ++step) {
        Step({&a, &b});
        contacts += b.Node(0).body_contact ? 1 : 0;
    }
    EXPECT_GE(contacts, 20 - 13);
    EXPECT_EQ(interrupter.countdown, 0);
    EXPECT_EQ(interrupter.skipped, 0);
}

TEST(BodyContact, FastRelativeMotionTestsEveryTriangle) {
    CollisionManager world;
    HandBody a(world, FloorTriangle(), {{0, 1, 2}});
    HandBody b(world, {{2.9f, 0.4f, 2.9f}, {2.8f, 0.4f, 2.9f}, {2.9f, 0.4f, 2.8f}}, {{0, 1, 2}});
    for (int step = 0; step < 30; ++step) {
        Step({&a, &b}); // build up long gaps
    }
    ASSERT_GT(
        a.collider->processor->interrupters[0].countdown + a.collider->processor->interrupters[0].skipped, 0);
    b.Node(0).velocity = {0, 4.5f, 0}; // > 4 m/s relative to a's node 0
    a.collider->PhysicsUpdate();
    b.collider->PhysicsUpdate();
    a.collider->processor->CheckCollision(world);
    b.collider->processor->CheckCollision(world);
    for (auto* body : {&a, &b}) {
        for (const auto& interrupter : body->collider->processor->interrupters) {
            EXPECT_EQ(interrupter.countdown, 0);
        }
    }
}

TEST(BodyContact, SmallerCandidateSetAfterAContactStartsClean) {
    // A contact on point 3 of one body, then that body leaves and a one-point body arrives: the
    // point arrays shrink to one element, and nothing of the earlier step's per-point bookkeeping
    // may index past them.
    CollisionManager world;
    HandBody a(world, FloorTriangle(), {{0, 1, 2}});
    HandBody b(world, {{2.5f, 0.3f, 2.5f}, {2.6f, 0.3f, 2.5f}, {2.5f, 0.3f, 2.6f}, {0.2f, 0.01f, 0.2f}}, {});
    b.Node(3).velocity = {0, -1, 0};
    Step({&a, &b});
    ASSERT_TRUE(b.Node(3).body_contact);

    for (int i = 0; i < 4; ++i) {
        b.Node(i).position = {50, 50, 50};
    }
    HandBody c(world, {{0.25f, 0.01f, 0.25f}}, {});
    c.Node(0).velocity = {0, -1, 0};
    Step({&a, &b, &c});
    EXPECT_EQ(a.collider->processor->point_total, 1);
    EXPECT_TRUE(c.Node(0).body_contact);
    EXPECT_GT(c.Node(0).force.y, 0.0f);
    EXPECT_FALSE(b.Node(3).body_contact);
}

// The construction checks run through an object, as the initializer does.
TEST(BodyCollider, ConstructionErrorsNameTheProblemAndRegisterNothing) {
    auto object = std::make_shared<Object>();
    object->id = 31;
    d_nodes_collider_comp_data record{};
    std::vector<int32_t> tris = {0, 1, 2};
    record.count = 1;
    record.triangles = tris.data();
    auto expectError = [&](const char* fragment) {
        try {
            NorvikEngine::init_NodesColliderComponent(object, &record);
            ADD_FAILURE() << "expected an error containing " << fragment;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(fragment), std::string::npos) << e.what();
        }
    };
    expectError("no soft body");

    auto body = std::make_shared<SoftBodyComponent>();
    body->nodeCount = 3;
    body->nodes.resize(3);
    object->AddComponent(body);
    tris = {0, 1, 3};
    expectError("refers to node 3 of 3");
    tris = {-1, 1, 2};
    expectError("refers to node -1");
    record.triangles = nullptr;
    expectError("no buffer");
    EXPECT_EQ(object->components.size(), 1u);
    for (const node_cl& n : body->nodes) {
        EXPECT_FALSE(n.on_surface);
    }

    record.triangles = tris.data();
    tris = {0, 1, 2};
    NorvikEngine::init_NodesColliderComponent(object, &record);
    ASSERT_EQ(object->components.size(), 2u);
    auto collider = std::dynamic_pointer_cast<NodesColliderComponent>(object->components[1]);
    ASSERT_TRUE(collider);
    EXPECT_EQ(collider->collider_vertex_count[0], 3);
    EXPECT_EQ(collider->collider_vertex_count[1], 3);
    for (const node_cl& n : body->nodes) {
        EXPECT_TRUE(n.on_surface);
    }
}

} // namespace
