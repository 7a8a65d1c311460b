// The friction law and its two bit-level approximations.
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

#include "norvik_fixtures/CollisionFixtures.h"

using NorvikEngine::DEFAULT_PHYSICS_MATERIAL;
using NorvikEngine::fexp;
using NorvikEngine::float3;
using NorvikEngine::primitiveCollision;
using NorvikEngine::StribeckPower;
using NorvikTest::MakeNode;

namespace {

uint32_t Bits(float f) {
    return std::bit_cast<uint32_t>(f);
}

TEST(FastExp, KnownValuesAndLimits) {
    struct Case {
        float x;
        float expected;
    };
    const Case cases[] = {
        {0.0f, 0.958221435546875f},   // the bias centres the error: fexp(0) is not 1
        {-1.0f, 0.3684368133544922f}, //
        {-15.0001f, 0.0f},            // below the cut-off
        {89.0f, 1e38f},               // above the cut-off: the largest value it ever returns
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Bits(fexp(c.x)), Bits(c.expected)) << "x = " << c.x;
    }
    EXPECT_EQ(Bits(fexp(89.0f)), 0x7E967699u);
    EXPECT_GT(fexp(-15.0f), 0.0f); // −15 itself is still computed
    EXPECT_NEAR(fexp(-15.0f), std::exp(-15.0f), 0.05 * std::exp(-15.0f));
    EXPECT_TRUE(std::isnan(fexp(std::numeric_limits<float>::quiet_NaN())));
}

TEST(FastExp, WithinSevenPercentOfExpOverItsRange) {
    for (float x = -14.9f; x < 20.0f; x += 0.37f) {
        const double exact = std::exp(static_cast<double>(x));
        EXPECT_NEAR(fexp(x) / exact, 1.0, 0.07) << "x = " << x;
    }
}

TEST(StribeckPower, ChangesOnlyTheLastMantissaBits) {
    struct Case {
        uint32_t in;
        uint32_t out;
    };
    const Case cases[] = {
        {0x3F800000u, 0x3F800000u}, // 1 is exact
        {0x40000000u, 0x40000000u}, // 2 is exact
        {0x00000000u, 0x00000000u}, // 0 is exact
        {0x3F800001u, 0x3F800001u}, // one ulp above 1: (bits − bias) is small and exact
        {0x41000001u, 0x41000000u}, // 8 + ulp: (bits − bias) rounds to even in single precision
        {0x4B000003u, 0x4B000000u}, // (bits − bias) needs 28 bits: rounded to a multiple of 16
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Bits(StribeckPower(std::bit_cast<float>(c.in))), c.out) << std::hex << c.in;
    }
    for (float r = 0.01f; r < 1000.0f; r *= 1.7f) {
        EXPECT_NEAR(StribeckPower(r), r, r * 1e-6f);
    }
}

// One contact against the ground plane (normal +Y) with the default material.
struct ContactCase {
    const char* name;
    float3 velocity;
    float3 force; // the node's accumulated force before the contact
    float depth;
    bool expectForce;
};

TEST(PrimitiveCollision, NoForceCasesLeaveTheNodeUntouched) {
    const ContactCase cases[] = {
        {"negative depth", {0, -1, 0}, {0, -9.8f, 0}, -0.001f, false},
        {"separating, no pressing force", {0, 1, 0}, {0, 5, 0}, 0.01f, false},
        {"resting, force pulls away", {0, 0, 0}, {0, 0, 0}, 0.0f, false},
        {"approach cancelled by pull", {0, -0.001f, 0}, {0, 1000, 0}, 0.0f, false},
    };
    for (const ContactCase& c : cases) {
        auto node = MakeNode({0, 0, 0}, c.velocity);
        node.force = c.force;
        node.slip = 0.25f;
        node.material_id = 7;
        node.contact_force = {1, 2, 3};
        const float3 f = primitiveCollision(node, c.velocity, 1.0f, float3::UNIT_Y, 0.0005f,
                                            DEFAULT_PHYSICS_MATERIAL, c.depth);
        EXPECT_EQ(f, float3::ZERO) << c.name;
        EXPECT_EQ(node.slip, 0.25f) << c.name;
        EXPECT_EQ(node.material_id, 7) << c.name;
        EXPECT_EQ(node.contact_force, float3(1, 2, 3)) << c.name;
        EXPECT_EQ(node.accumulated_contact_force, float3::ZERO) << c.name;
    }
}

TEST(PrimitiveCollision, StickingAtRestCancelsTheTangentialForce) {
    auto node = MakeNode({0, 0, 0});
    node.force = {3.0f, -10.0f, -4.0f}; // |Ft| = 5 ≤ μs·Fn·k = 20
    node.material_id = 9;
    const float3 f =
        primitiveCollision(node, float3::ZERO, 1.0f, float3::UNIT_Y, 0.0005f, DEFAULT_PHYSICS_MATERIAL, 0.0f);
    EXPECT_EQ(f, float3(-3.0f, 10.0f, 4.0f)); // N·Fn − Ft
    EXPECT_EQ(node.contact_force, float3(-0.0f, -10.0f, -0.0f));
    EXPECT_EQ(node.accumulated_contact_force, float3(0.0f, -10.0f, 0.0f));
    EXPECT_EQ(node.slip_velocity, float3::ZERO);
    EXPECT_EQ(node.material_id, 0);

    // Friction multiplier 0: K = 0 never sticks, and sliding friction is zero too.
    auto slippery = MakeNode({0, 0, 0});
    slippery.Friction = 0.0f;
    slippery.force = {3.0f, -10.0f, 0.0f};
    EXPECT_EQ(primitiveCollision(slippery, float3::ZERO, 1.0f, float3::UNIT_Y, 0.0005f,
                                 DEFAULT_PHYSICS_MATERIAL, 0.0f),
              float3(0.0f, 10.0f, 0.0f));
}

TEST(PrimitiveCollision, ApproachAndPenetrationAddToTheNormalForce) {
    // Fn = −F·N − m·(0.8·vn − 0.2·d/dt)/dt, evaluated in single precision.
    const float vn = -2.0f;
    const float d = 0.01f;
    const float dt = 0.0005f;
    const float m = 3.0f;
    auto node = MakeNode({0, 0, 0}, {0, vn, 0});
    const float expectedFn = 9.8f - m * (0.8f * vn - 0.2f * d / dt) / dt;
    const float3 f = primitiveCollision(node, {0, vn, 0}, m, float3::UNIT_Y, dt, DEFAULT_PHYSICS_MATERIAL, d);
    EXPECT_EQ(Bits(f.y), Bits(expectedFn));
    EXPECT_EQ(f.x, 0.0f);
    EXPECT_EQ(f.z, 0.0f);
}

TEST(PrimitiveCollision, SlidingFollowsTheStribeckCurve) {
    struct Case {
        float slip;       // m/s along +x
        float expectedMu; // at most a few ulps from the law
    };
    const NorvikEngine::physics_material& mat = DEFAULT_PHYSICS_MATERIAL;
    const Case cases[] = {
        // Far above 15·sVelocity the Stribeck term is exactly 0: μ = μd + min(s·ηf, 5).
        {100.0f, 0.75f + 1.0f},
        {1000.0f, 0.75f + 5.0f},
        // Just above the sticking speed the Stribeck term still counts.
        {3.5f, 0.75f + 1.25f * fexp(-StribeckPower(3.5f / 6.0f)) + 0.035f},
    };
    for (const Case& c : cases) {
        auto node = MakeNode({0, 0, 0}, {c.slip, 0, 0});
        node.force = {0, -10.0f, 0};
        const float3 f = primitiveCollision(node, {c.slip, 0, 0}, 1.0f, float3::UNIT_Y, 0.0005f, mat, 0.0f);
        EXPECT_EQ(f.y, 10.0f) << c.slip;
        EXPECT_FLOAT_EQ(-f.x / 10.0f, c.expectedMu) << c.slip;
        EXPECT_EQ(node.slip_velocity, float3(c.slip, 0, 0));
        // The slip filter runs in double: 0.995·0 + float(0.005·s).
        EXPECT_EQ(node.slip, static_cast<float>(static_cast<double>(0.005f * c.slip)));
    }
    // At s = 100 the Stribeck term is exactly zero, so the result is bit-exact.
    auto node = MakeNode({0, 0, 0}, {100.0f, 0, 0});
    node.force = {0, -10.0f, 0};
    EXPECT_EQ(primitiveCollision(node, {100.0f, 0, 0}, 1.0f, float3::UNIT_Y, 0.0005f, mat, 0.0f).x, -17.5f);
}

TEST(PrimitiveCollision, SlowSlipSticksWithDamping) {
    // s below Adhesion and a small tangential force: the slip is damped by μs·K·(1 − fexp(−s/Adhesion)).
    auto node = MakeNode({0, 0, 0}, {1.0f, 0, 0});
    node.force = {0.5f, -10.0f, 0};
    const float3 f =
        primitiveCollision(node, {1.0f, 0, 0}, 1.0f, float3::UNIT_Y, 0.0005f, DEFAULT_PHYSICS_MATERIAL, 0.0f);
    const float damping = 2.0f * 10.0f * (1.0f - fexp(-1.0f / 3.0f));
    EXPECT_FLOAT_EQ(f.x, -damping - 0.5f);
    EXPECT_EQ(f.y, 10.0f);
    // The slip filter accumulates over calls.
    const float before = node.slip;
    primitiveCollision(node, {1.0f, 0, 0}, 1.0f, float3::UNIT_Y, 0.0005f, DEFAULT_PHYSICS_MATERIAL, 0.0f);
    EXPECT_EQ(node.slip,
              static_cast<float>(0.995 * static_cast<double>(before) + static_cast<double>(0.005f)));
}

} // namespace
