// Steering by the soft body itself: two edges of the lattice (the track rods) are lengthened and
// shortened in opposite senses and the body pulls the hubs round. The steering value follows the
// player's input at a speed-dependent rate; full lock is at |value| = 0.5.
//
// Depends on: app (Component), softbody (edge array), vehicle/Engine (wheel speed for the rate).
#pragma once

#include <cstdint>

#include "app/Component.h"
#include "norvik/norvik_records_vehicle.h"
#include "softbody/SoftBodyTypes.h"

namespace NorvikEngine {

class EngineComponent;
class SoftBodyComponent;

class SteeringComponent : public Component {
public:
    /// Validates both edge indices against the soft body's edge array (throws std::runtime_error).
    SteeringComponent(const d_steering_data& record, SoftBodyComponent& softBody);

    void Start() override;
    void PhysicsUpdate() override;
    void BridgeRead() override;
    void Reset() override;

    int32_t leftEdgeIndex = 0;
    int32_t rightEdgeIndex = 0;
    /// Relative edge length change at full lock is steerRange / 2, dimensionless.
    float steerRange = 0.0f;
    /// Follow rate of the steering value before the speed factor, 1/s.
    float steerSpeed = 0.0f;
    /// Return-to-centre rate with no input, 1/s.
    float steerReturnSpeed = 0.0f;
    const float* steeringIn = nullptr;
    /// Player input, [-1, 1]; 0 until the first BridgeRead.
    float steerInput = 0.0f;
    /// Current steering value; full lock at |value| >= 0.5.
    float steeringValue = 0.0f;
    /// Rest lengths of the two edges when the body started, m.
    float restL = 0.0f;
    float restR = 0.0f;
    /// The two edges' rest lengths in the soft body's edge rows, which the steering drives.
    float* leftEdge = nullptr;
    float* rightEdge = nullptr;
    /// The object's engine (non-owning), or null: then the rate uses a wheel speed of 0.
    EngineComponent* engine = nullptr;

private:
    SoftBodyComponent* softBody = nullptr;
};

} // namespace NorvikEngine
