// The contact law runs its vector arithmetic three lanes at a time; it must give the force and
// leave the node exactly as the plain float3 arithmetic does, in the sticking and the sliding
// branch, at zero slip and with no force at all.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>

#include "collision/CollisionManager.h"
#include "softbody/SoftBodyTypes.h"

namespace {

using NorvikEngine::float3;
using NorvikEngine::node_cl;
using NorvikEngine::physics_material;

// Returns zero force before writing anything to the node when the point is out of contact or not
// pressed in; past those exits it updates the node's slip and contact fields. The order of
// operations is part of the expected result, because the caller compares raw bits.
float3 Reference(node_cl& node, float3 velocity, float mass, float3 normal, float dt,
                 const physics_material& material, float depth) {
    if (depth < 0.0f) {
        return float3::ZERO;
    }
    const float vn = velocity.dot(normal);
    const float3 applied = node.force;
    const float fn = applied.dot(normal);
    float Fn = -fn;
    if (vn < 0.0f) {
        // An approaching node also gets a push that cancels 0.8 of its normal speed and works off
        // a fifth of the depth in one step. With mass 5, vn -1, depth 0.01 and dt 1/2000 this adds
        // 5 * (0.8 + 4) * 2000 = 48000.
        Fn = Fn - mass * (0.8f * vn - 0.2f * depth / dt) / dt;
    }
    if (Fn <= 0.0f) {
        return float3::ZERO;
    }
    const float3 Vt = velocity - normal * vn;
    const float s = Vt.length();
    // At zero slip the division would give NaN, so T stays the zero vector.
    const float3 T = s > 0.0f ? Vt / s : Vt;
    const float K = Fn * node.Friction;
    const float3 Ft = applied - normal * fn;
    const float staticLimit = material.StaticFriction * K;
    float3 result;
    // Without the K test, a frictionless node with no tangential force would pass as sticking,
    // since 0 <= 0.
    if (s < material.Adhesion && K > 0.0f && Ft.squaredLength() <= staticLimit * staticLimit) {
        const float e = NorvikEngine::fexp(-s / material.Adhesion);
        // At zero slip e is 1, so friction only cancels the tangential force Ft.
        result = normal * Fn - T * material.StaticFriction * K * (1.0f - e) - Ft;
    } else {
        const float r = NorvikEngine::StribeckPower(s / material.sVelocity);
        const float mu = material.DynamicFriction +
                         (material.StaticFriction - material.DynamicFriction) * NorvikEngine::fexp(-r) +
                         std::min(s * material.FluidFriction, 5.0f);
        result = normal * Fn - T * K * mu;
    }
    const float3 pressed = -normal * Fn;
    node.slip_velocity = T * s;
    node.contact_force = pressed;
    node.accumulated_contact_force += pressed;
    // The sum is done in double, but 0.005f * s is rounded to float first; changing either can
    // alter the last bit.
    node.slip = static_cast<float>(0.995 * static_cast<double>(node.slip) + static_cast<double>(0.005f * s));
    node.material_id = material.id;
    return result;
}

TEST(ContactLaw, VectorLawMatchesThePlainArithmeticBitForBit) {
    std::mt19937 rng(4242);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    const auto vector = [&](float scale) { return float3(unit(rng), unit(rng), unit(rng)) * scale; };
    physics_material material;
    material.id = 3;
    int slow = 0;
    int fast = 0;
    for (int k = 0; k < 20000; ++k) {
        node_cl node;
        node.Mass = 5.0f;
        // Zero friction makes K zero, which forces the sliding branch.
        node.Friction = k % 7 == 0 ? 0.0f : 0.85f;
        node.slip = 0.3f;
        node.accumulated_contact_force = {1.0f, 2.0f, 3.0f};
        // Slow slips stick, fast ones slide; every 5th node has no slip at all.
        node.velocity = k % 5 == 0 ? float3(0.0f, unit(rng), 0.0f) : vector(k % 2 == 0 ? 0.5f : 12.0f);
        node.force = vector(400.0f) + float3(0.0f, -49.0f, 0.0f);
        // Y is at least 2 before normalising, so the length is never zero.
        const float3 normal =
            k % 3 == 0 ? float3::UNIT_Y : (float3::UNIT_Y * 3.0f + vector(1.0f)).normalisedCopy();
        // Negative depth exercises the early return.
        const float depth = k % 11 == 0 ? -0.01f : 0.01f * (unit(rng) + 1.0f);
        // Copied before the call because both laws modify their node.
        node_cl expected = node;
        const float3 force = NorvikEngine::primitiveCollision(node, node.velocity, node.Mass, normal,
                                                              1.0f / 2000.0f, material, depth);
        const float3 expectedForce =
            Reference(expected, expected.velocity, expected.Mass, normal, 1.0f / 2000.0f, material, depth);
        ASSERT_EQ(0, std::memcmp(&force, &expectedForce, sizeof force)) << k;
        // Comparing the whole node also catches a write to a field the law should leave alone.
        ASSERT_EQ(0, std::memcmp(&node, &expected, sizeof node)) << k;
        if (force.x != 0.0f || force.y != 0.0f || force.z != 0.0f) {
            // This sorts by speed alone; a slow contact whose tangential force exceeds the static
            // limit still slides.
            const float slip = expected.slip_velocity.length();
            (slip < material.Adhesion ? slow : fast) += 1;
        }
    }
    // Contacts below the sticking speed and above it were both met.
    EXPECT_GT(slow, 100);
    EXPECT_GT(fast, 100);
}

} // namespace
