// Stability control: traction control and anti-lock brakes. Every step it measures the body's
// forward speed and compares each wheel's tread speed with it; a driven wheel spinning faster
// than the body gets a torque factor below 1, a braked wheel turning slower gets an anti-lock
// factor below 1. Both factors are refreshed in on/off pulses at a configurable rate.
//
// Depends on: app (Component), softbody (axis and node 0), vehicle/Wheel.
#pragma once

#include <cstdint>
#include <vector>

#include "app/Component.h"
#include "norvik/norvik_records_vehicle.h"
#include "softbody/SoftBodyTypes.h"

namespace NorvikEngine {

class SoftBodyComponent;
class WheelComponent;

class ESCComponent : public Component {
public:
    explicit ESCComponent(const d_esc_data& record);

    int GetPriority() override { return 3; }
    void Start() override;
    void PhysicsUpdate() override;
    void BridgeRead() override;
    void BridgeWrite() override;
    void Reset() override;
    void TractionControlUpdate() {}
    void AntiLockUpdate() {}

    /// Exponent [1, 20] as the record's force is limited.
    static float ClampPower(float force);
    /// Pulse period, s: 1/rate for 1 < rate < 2000 Hz, otherwise one physics step.
    static float PulsePeriod(float rate);
    /// Updates the two factors of one wheel for body speed v, m/s.
    void UpdateWheel(WheelComponent& wheel, float v) const;

    /// Non-owning; siblings share the object's lifetime. softBody may be null (speed 0).
    SoftBodyComponent* softBody = nullptr;
    std::vector<WheelComponent*> wheels;
    /// Axis nodes giving the forward direction and the node whose velocity is the body's; null
    /// without a soft body (or with axis indices outside it): the body speed is then 0.
    const node_cl* forwardNode = nullptr;
    const node_cl* backNode = nullptr;
    const node_cl* referenceNode = nullptr;
    float tcPower = 1.0f;
    float absPower = 1.0f;
    /// Pulse periods, s.
    float tcPeriod = 0.0005f;
    float absPeriod = 0.0005f;
    /// Anti-lock works only above this body speed, m/s (at least 0.5).
    float absMinSpeed = 0.5f;
    bool tcEnabled = false;
    bool absEnabled = false;
    /// Time since the last pulse toggle, s.
    float tcTimer = 0.0f;
    float absTimer = 0.0f;
    /// 0 or 1: factors are refreshed only while the pulse is 1.
    float tcPulse = 0.0f;
    float absPulse = 0.0f;
    /// Forward speed of the body, m/s.
    float bodySpeed = 0.0f;

    const uint8_t* tcEnabledIn = nullptr;
    const uint8_t* absEnabledIn = nullptr;
    float* speedOut = nullptr;
};

} // namespace NorvikEngine
