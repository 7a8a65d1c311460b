// Rigid sphere: one rigid body with a sphere shape that falls under gravity along −Y and publishes
// its centre and the simulated time once per frame. It collides with nothing (GroundCollision is
// empty) and integrates neither horizontal motion nor the force it accumulates.
//
// Depends on: app (Component, Object, Initializer, PHYSICS_STEP), math (float3).
#pragma once

#include <memory>

#include "app/Component.h"
#include "math/float3.h"
#include "norvik/norvik_records_bodies.h"

namespace NorvikEngine {

class Shape {
public:
    /// Moment of inertia about the centre, kg·m².
    virtual float CalculateInertia() = 0;
    /// Surface speed of a body spinning at w (rad/s), m/s.
    virtual float3 CalculateVelocity(float3 w) = 0;
    /// Height of the lowest point, m.
    virtual float CalculateCollisionHeight() = 0;
    virtual ~Shape() = default;
};

class SphereShape : public Shape {
public:
    SphereShape(float m, const float3& c, float r) : mass(m), centre(c), radius(r) {}

    /// 0.4·m·r², evaluated in double precision.
    float CalculateInertia() override;
    float3 CalculateVelocity(float3 w) override { return w * radius; }
    float CalculateCollisionHeight() override { return centre.y - radius; }

    float mass = 0.0f;   ///< kg
    float3 centre;       ///< world position, m
    float radius = 0.0f; ///< m
};

class RigidbodyComponent : public Component {
public:
    void PhysicsUpdate() override;
    void BridgeWrite() override;

    /// Adds force (N) to the accumulator and records (point − position) · force component-wise.
    void ApplyForce(const float3& f, const float3& point);
    /// The sphere collides with nothing.
    void GroundCollision() {}

    float3 force;               ///< accumulated force, N (not integrated)
    float verticalSpeed = 0.0f; ///< m/s along +Y
    float frictionMultiplier = 1.0f;
    float3 contactForce; ///< N; nothing writes it
    float3 slipVelocity; ///< m/s; nothing writes it
    float slip = 0.0f;   ///< m/s; nothing writes it
    std::unique_ptr<SphereShape> shape;
    float mass = 0.0f;                    ///< kg
    float3 position;                      ///< centre, world, m
    norvik_float3* positionOut = nullptr; ///< game side: initial centre, then the centre every frame
    float* timeOut = nullptr;             ///< game side: elapsed simulated time, s
    float elapsedTime = 0.0f;             ///< s
    float3 leverProduct;                  ///< N·m, component-wise (point − position) · force
};

/// Creates the sphere from its record and adds it to object. A null position or time buffer throws
/// std::runtime_error (the engine reads and writes both); nothing is added then.
void init_RigidbodyComponent(std::shared_ptr<Object>& object, const d_regidbody_data& record);

} // namespace NorvikEngine
