// A differential joins two wheels of one object: it measures their common speed for the engine,
// splits the engine's clutch torque between them by one of four rules, and passes the brake
// pedal to both. Every differential is created locked; nothing in the record selects a type.
//
// Depends on: app (Component), vehicle/Wheel.
#pragma once

#include <cstdint>

#include "app/Component.h"
#include "norvik/norvik_records_vehicle.h"

namespace NorvikEngine {

class WheelComponent;

class DifferentialComponent : public Component {
public:
    enum Type : int32_t { Open = 0, Locked = 1, Viscous = 2, LimitedSlip = 3 };

    explicit DifferentialComponent(const d_differential_data& record);

    int GetPriority() override { return 2; }
    void Start() override;
    void PhysicsUpdate() override;
    void BridgeWrite() override {}
    void Reset() override;

    /// Assigns both wheels' driveTorque from torque, N·m, by differentialType. Does nothing for a
    /// non-drive differential, a type above 3, or one whose wheels were not both found.
    void ApplyTorque(float torque);
    /// Service-brake pedal for both wheels, [0, 1].
    void ApplyBrake(float brake);
    /// Hand brake for both wheels (on when non-zero).
    void ApplyHandBrake(float handBrake);

    // The split rules by themselves (no drive test). Each assigns, never adds.
    void CalculateOpen(float torque);
    void CalculateLocked(float torque);
    void CalculateViscous(float torque);
    void CalculateLimitedSlip(float torque);

    /// Mean absolute rotation angle of the two wheels, rad.
    float GetRPM() const;
    /// Both wheels were found in Start.
    bool HasWheels() const { return leftWheel && rightWheel; }

    int32_t differentialType = Locked;
    int32_t id = 0;
    int32_t leftWheelId = 0;
    int32_t rightWheelId = 0;
    bool isDrive = false;
    /// Non-owning: the wheels are siblings in the same object and share its lifetime.
    WheelComponent* leftWheel = nullptr;
    WheelComponent* rightWheel = nullptr;
    /// Sum of the two wheels' angular speeds halved, rad/s.
    float angularSpeed = 0.0f;
    /// Leaky sum of the mean tread speed (gain 0.0005, decay 0.995 per step): settles at 0.1 x the
    /// mean speed, m/s.
    float smoothedSpeed = 0.0f;
    /// Mean tread speed of the two wheels, m/s.
    float averageSpeed = 0.0f;
};

} // namespace NorvikEngine
