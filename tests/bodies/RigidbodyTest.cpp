/*
 * Checks the rigid sphere: creation from a record, stepping under gravity, force bookkeeping and
 * the sphere shape's formulas. Steps are driven by hand with PhysicsUpdate, and BridgeWrite is
 * called before the game-side position and time are read. Many comparisons are exact, so the
 * expected values repeat the component's float operations in the same order.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "app/Object.h"
#include "collision/RigidbodyComponent.h"

namespace NorvikEngine {
namespace {

// Members are destroyed in reverse order, so position and time outlive the object and body that
// were given their addresses. The record points into this struct, so a copy would still refer to
// the first one's floats.
struct Sphere {
    explicit Sphere(norvik_float3 start = {1, 5, -2}, float mass = 3.0f, float radius = 0.25f)
        : position(start) {
        record = {mass, radius, &position, &time};
        object = std::make_shared<Object>();
        init_RigidbodyComponent(object, record);
        body = object->GetComponents<RigidbodyComponent>().at(0);
    }
    norvik_float3 position;
    // No step produces −1, so a time that was never written can be told apart.
    float time = -1.0f;
    d_regidbody_data record{};
    std::shared_ptr<Object> object;
    std::shared_ptr<RigidbodyComponent> body;
};

TEST(RigidSphere, InitialStateFromRecord) {
    Sphere s;
    EXPECT_EQ(s.body->position, float3(1, 5, -2));
    EXPECT_EQ(s.body->mass, 3.0f);
    EXPECT_EQ(s.body->frictionMultiplier, 1.0f);
    EXPECT_EQ(s.body->verticalSpeed, 0.0f);
    EXPECT_EQ(s.body->elapsedTime, 0.0f);
    EXPECT_EQ(s.body->GetPriority(), 9999);
    EXPECT_EQ(s.body->shape->centre, float3(1, 5, -2));
    EXPECT_EQ(s.body->shape->radius, 0.25f);
    EXPECT_EQ(s.body->shape->mass, 3.0f);
}

TEST(RigidSphere, FallsUnderGravityOnly) {
    // Starting at height 0 keeps the tiny drop exact; added to 5, it would be rounded to the much
    // coarser float spacing there.
    Sphere s({1, 0, -2});
    s.body->ApplyForce(float3(100, 200, 300), float3(2, 1, 0)); // accumulated, never integrated
    s.body->PhysicsUpdate();
    EXPECT_EQ(s.body->verticalSpeed, -0.0049f);
    // The speed changes first and the new speed moves the sphere within the same step: 0.0049 ×
    // 0.0005 = 0.00000245 down.
    EXPECT_EQ(s.body->position, float3(1, -0.0049f * 0.0005f, -2));
    EXPECT_NEAR(s.body->position.y, -0.00000245f, 1e-12f);
    EXPECT_EQ(s.body->elapsedTime, 0.0005f);

    s.body->PhysicsUpdate();
    // Written as a repeated sum to round as the component does. The second step falls twice as far
    // as the first, 0.00000735 in total.
    EXPECT_EQ(s.body->verticalSpeed, -0.0049f - 0.0049f);
    EXPECT_EQ(s.body->position.y, -0.0049f * 0.0005f + (-0.0049f - 0.0049f) * 0.0005f);

    s.body->BridgeWrite();
    EXPECT_EQ(s.position.y, s.body->position.y);
    EXPECT_EQ(s.position.x, 1.0f);
    EXPECT_EQ(s.time, 0.0005f + 0.0005f);
}

TEST(RigidSphere, ApplyForceAccumulatesAndRecordsLever) {
    Sphere s({1, 2, 3});
    s.body->ApplyForce(float3(1, 2, 3), float3(2, 2, 5));
    s.body->ApplyForce(float3(-4, 1, 0.5f), float3(0, 4, 3));
    EXPECT_EQ(s.body->force, float3(-3, 3, 3.5f));
    // The lever is the point minus the centre, (0, 4, 3) − (1, 2, 3) = (−1, 2, 0), multiplied
    // component by component with the force (−4, 1, 0.5) to give (4, 2, 0). It is not a cross
    // product.
    EXPECT_EQ(s.body->leverProduct, float3(-1 * -4.0f, 2 * 1.0f, 0.0f)); // last call only
    EXPECT_EQ(s.body->contactForce, float3::ZERO);
    EXPECT_EQ(s.body->slip, 0.0f);
}

TEST(RigidSphere, SphereShape) {
    struct Case {
        float mass, radius, inertia;
    };
    const Case cases[] = {{2.0f, 0.5f, 0.2f}, {1.0f, 1.0f, 0.4f}, {0.0f, 3.0f, 0.0f}, {7.0f, 0.1f, 0.028f}};
    for (const Case& c : cases) {
        SphereShape sphere(c.mass, float3(0, 4, 0), c.radius);
        // Inertia is 0.4 × m × r², so 2 × 0.5² × 0.4 = 0.2. The product is formed in double and
        // narrowed once, which exact equality depends on.
        EXPECT_EQ(sphere.CalculateInertia(),
                  static_cast<float>(0.4 * c.mass * double(c.radius) * double(c.radius)));
        EXPECT_NEAR(sphere.CalculateInertia(), c.inertia, 1e-7f);
        // The height of the sphere's lowest point.
        EXPECT_EQ(sphere.CalculateCollisionHeight(), 4.0f - c.radius);
        EXPECT_EQ(sphere.CalculateVelocity(float3(1, -2, 4)), float3(1, -2, 4) * c.radius);
    }
}

TEST(RigidSphere, NullBuffersAreRejected) {
    norvik_float3 position{};
    float time = 0;
    const d_regidbody_data bad[] = {{1, 1, nullptr, &time}, {1, 1, &position, nullptr}};
    for (const d_regidbody_data& record : bad) {
        auto object = std::make_shared<Object>();
        EXPECT_THROW(init_RigidbodyComponent(object, record), std::runtime_error);
        // The check has to throw before the component is added, or the object would keep a
        // half-built body.
        EXPECT_TRUE(object->components.empty());
    }
}

} // namespace
} // namespace NorvikEngine
