// A wheel drives each tread node with vector arithmetic; it must leave the node, and return the
// tangential speed, exactly as the plain float3 arithmetic would, clamps and NaN included, and
// must not touch the float that follows each of the node's vectors.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <vector>

#include "softbody/SoftBodyTypes.h"
#include "vehicle/VehicleMath.h"
#include "vehicle/WheelComponent.h"

namespace {

using NorvikEngine::float3;
using NorvikEngine::node_cl;

float Reference(node_cl& tread, const node_cl& hub, const float3& axle, float tau) {
    const float3 r = tread.position - hub.position;
    const float rLength = r.length();
    const float3 t = axle.cross(r) / rLength;
    tread.force += t * tau / rLength;
    tread.force = NorvikEngine::ClampForce(tread.force, -5000.0f, 5000.0f);
    tread.velocity = NorvikEngine::ClampForce(tread.velocity, -1000.0f, 1000.0f);
    return t.dot(tread.velocity - hub.velocity);
}

struct Case {
    const char* name;
    float3 position, velocity, force;
    float tau;
};

const Case kCases[] = {
    {"rolling", {0.31f, -0.07f, 0.12f}, {3.3f, -0.4f, 12.5f}, {10.0f, -400.0f, 3.0f}, 250.0f},
    {"force clamped", {0.2f, 0.25f, -0.01f}, {1.0f, 2.0f, 3.0f}, {4999.0f, -4999.5f, 0.0f}, 9000.0f},
    {"velocity clamped", {-0.3f, 0.1f, 0.05f}, {1500.0f, -2000.0f, 999.0f}, {1.0f, 1.0f, 1.0f}, -30.0f},
    {"NaN velocity", {0.1f, 0.3f, 0.0f}, {NAN, 1.0f, -1.0f}, {0.0f, -0.0f, 2.0f}, 5.0f},
    {"on the axle", {0.0f, 0.0f, 0.4f}, {0.0f, 0.0f, 0.0f}, {1.0f, 2.0f, 3.0f}, 100.0f},
};

TEST(TreadNode, VectorDriveMatchesThePlainArithmeticBitForBit) {
    const float3 axle(0.0f, 0.0f, 1.0f);
    const float3 tilted = float3(0.1f, 0.2f, 0.97f).normalisedCopy();
    for (const Case& c : kCases) {
        for (const float3& a : {axle, tilted}) {
            node_cl hub;
            hub.position = {0.01f, 0.02f, 0.03f};
            hub.velocity = {0.5f, -0.25f, 11.0f};
            node_cl tread;
            tread.position = c.position;
            tread.velocity = c.velocity;
            tread.force = c.force;
            tread.contact_force = {-0.0f, 7.0f, 8.0f}; // the float after force, bits to keep
            node_cl expected = tread;
            const float speed = NorvikEngine::WheelComponent::DriveTreadNode(tread, hub, a, c.tau);
            const float expectedSpeed = Reference(expected, hub, a, c.tau);
            EXPECT_EQ(0, std::memcmp(&tread, &expected, sizeof tread)) << c.name;
            EXPECT_EQ(0, std::memcmp(&speed, &expectedSpeed, sizeof speed)) << c.name;
        }
    }
}

// A whole ring driven in lane groups (eight with AVX2, then four, the remainder one by one) against
// the plain arithmetic node by node: every node's bits and the summed speed, for rings that do and
// do not fill whole groups.
TEST(TreadNode, RingDrivenInLaneGroupsMatchesNodeByNode) {
    node_cl evenHub;
    evenHub.position = {0.01f, 0.02f, 0.03f};
    evenHub.velocity = {0.5f, -0.25f, 11.0f};
    node_cl oddHub;
    oddHub.position = {0.02f, -0.01f, 0.33f};
    oddHub.velocity = {0.45f, -0.2f, 11.5f};
    const float3 axle = float3(0.1f, 0.2f, 0.97f).normalisedCopy();
    std::vector<size_t> finite;
    for (size_t k = 0; k < std::size(kCases); ++k) {
        if (std::isfinite(kCases[k].velocity.x + kCases[k].velocity.y + kCases[k].velocity.z)) {
            finite.push_back(k);
        }
    }
    for (const size_t n : {size_t{4}, size_t{10}, size_t{20}, size_t{3}, size_t{16}}) {
        std::vector<node_cl> ring(n);
        for (size_t i = 0; i < n; ++i) {
            // A NaN speed would hide every other term of the sum: the ring takes the finite cases.
            const Case& c = kCases[finite[i % finite.size()]];
            ring[i].position = c.position + float3(0.0f, 0.0f, i % 2 == 0 ? 0.0f : 0.3f);
            ring[i].velocity = c.velocity;
            ring[i].force = c.force;
            ring[i].contact_force = {-0.0f, 7.0f, static_cast<float>(i)};
        }
        std::vector<node_cl> expected = ring;
        float expectedSpeed = 0.0f;
        for (size_t i = 0; i < n; ++i) {
            expectedSpeed += Reference(expected[i], i % 2 == 0 ? evenHub : oddHub, axle, 140.0f);
        }
        std::vector<node_cl*> treads;
        for (node_cl& node : ring) {
            treads.push_back(&node);
        }
        const float speed = NorvikEngine::WheelComponent::DriveTreadNodes(treads.data(), n, evenHub, oddHub,
                                                                          axle, 140.0f, true);
        EXPECT_EQ(0, std::memcmp(ring.data(), expected.data(), n * sizeof(node_cl))) << n << " nodes";
        EXPECT_EQ(0, std::memcmp(&speed, &expectedSpeed, sizeof speed)) << n << " nodes";
    }
}

} // namespace
