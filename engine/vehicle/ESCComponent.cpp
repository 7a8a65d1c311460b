/*
 * Limits wheel slip by writing a traction factor and an anti-lock factor into the sibling wheels.
 * Start has to run first, as it finds the nodes and wheels; PhysicsUpdate then projects node 0's
 * velocity on the body's forward axis, advances two independent pulse timers and hands the speed
 * to UpdateWheel. The switches arrive through BridgeRead and the measured speed leaves through
 * BridgeWrite.
 */
#include "vehicle/ESCComponent.h"

#include <cmath>
#include <memory>

#include "app/Constants.h"
#include "app/Initializer.h"
#include "app/Object.h"
#include "softbody/SoftBodyComponent.h"
#include "vehicle/WheelComponent.h"

namespace NorvikEngine {
namespace {

void init_ESCComponent(std::shared_ptr<Object>& object, void* data) {
    object->AddComponent(std::make_shared<ESCComponent>(*static_cast<const d_esc_data*>(data)));
}

} // namespace

NORVIK_REGISTER_COMPONENT(TypeId::ESC, init_ESCComponent);

float ESCComponent::ClampPower(float force) {
    if (force < 1.0f) {
        return 1.0f;
    }
    if (force > 20.0f) {
        return 20.0f;
    }
    return force;
}

float ESCComponent::PulsePeriod(float rate) {
    // Rates outside (1, 2000) Hz fall back to one step: faster cannot be resolved by the step,
    // slower would hold a stale factor for seconds.
    if (rate > 1.0f && rate < 2000.0f) {
        // The pulse toggles once per period, so a rate of 50 gives 0.02 s on and 0.02 s off, a
        // full cycle of 0.04 s.
        return 1.0f / rate;
    }
    return PHYSICS_STEP;
}

ESCComponent::ESCComponent(const d_esc_data& record)
    : tcPower(ClampPower(record.tc_force)), absPower(ClampPower(record.ab_force)),
      tcPeriod(PulsePeriod(record.tc_rate)), absPeriod(PulsePeriod(record.ab_rate)),
      absMinSpeed(std::fmax(record.ab_min_speed / 3.6f, 0.5f)), tcEnabledIn(record.tc_enabled_in),
      absEnabledIn(record.abs_enabled_in), speedOut(record.speed_out) {
    ESCComponent::BridgeRead(); // the switches take the authored state before the first frame
}

void ESCComponent::Start() {
    softBody = GetComponent<SoftBodyComponent>().get();
    forwardNode = backNode = referenceNode = nullptr;
    if (softBody && !softBody->nodes.empty()) {
        // Forward is from the body's centre node towards its forward-marking axis node.
        const auto count = static_cast<int32_t>(softBody->nodes.size());
        const SB_Axis& axis = softBody->axis;
        // A bad index leaves all three nodes null, and PhysicsUpdate, which tests only
        // referenceNode, then takes the speed as 0.
        if (axis.Z >= 0 && axis.Z < count && axis.Center >= 0 && axis.Center < count) {
            forwardNode = &softBody->nodes[static_cast<size_t>(axis.Z)];
            backNode = &softBody->nodes[static_cast<size_t>(axis.Center)];
            referenceNode = &softBody->nodes[0];
        }
    }
    wheels.clear();
    if (auto object = owner.lock()) {
        for (const auto& wheel : object->GetComponents<WheelComponent>()) {
            wheels.push_back(wheel.get());
        }
    }
}

// A null input leaves its switch at the last value.
void ESCComponent::BridgeRead() {
    if (tcEnabledIn) {
        tcEnabled = *tcEnabledIn != 0;
    }
    if (absEnabledIn) {
        absEnabled = *absEnabledIn != 0;
    }
}

void ESCComponent::BridgeWrite() {
    if (speedOut) {
        *speedOut = bodySpeed;
    }
}

void ESCComponent::Reset() {
    tcTimer = 0.0f;
    absTimer = 0.0f;
    tcPulse = 0.0f;
    absPulse = 0.0f;
}

void ESCComponent::UpdateWheel(WheelComponent& wheel, float v) const {
    const float w = wheel.treadSpeed;
    const float absV = std::fabs(v);
    const float absW = std::fabs(w);
    // Relative slip against the body; below 1 m/s the divisor stays 1 so creeping is not "slip".
    const float rel = std::fabs(w - v) / std::fmax(absV, 1.0f);
    const float torque = wheel.driveTorque;
    if (tcEnabled && torque != 0.0f && !std::isnan(torque) && absW > absV && rel > 0.25f) {
        if (tcPulse == 1.0f) {
            // At body speed 10, wheel speed 20 and power 2 the factor is 0.5 squared, 0.25; with
            // the body at a standstill it is 0. The divisor is non-zero because absW exceeds absV.
            // While the pulse is 0 the last factor is held.
            wheel.tractionFactor = std::pow(absV / absW, tcPower);
        }
    } else {
        wheel.tractionFactor = 1.0f;
    }
    if (wheel.brakeType != 0) {
        wheel.antiLockActive = absEnabled;
        // absMinSpeed is at least 0.5, so the division by absV below cannot be by zero. A fully
        // locked wheel gets factor 0.
        if (absEnabled && absV > absMinSpeed && absV > absW && rel > 0.25f) {
            if (absPulse == 1.0f) {
                wheel.antiLockFactor = std::pow(absW / absV, absPower);
            }
        } else {
            wheel.antiLockFactor = 1.0f;
        }
    }
}

void ESCComponent::PhysicsUpdate() {
    float v = 0.0f;
    if (referenceNode) {
        float3 forward = forwardNode->position - backNode->position;
        forward.normalise();
        v = forward.dot(referenceNode->velocity);
    }
    bodySpeed = v;

    tcTimer += PHYSICS_STEP;
    absTimer += PHYSICS_STEP;
    if (tcTimer >= tcPeriod) {
        // Restarting from 0 drops the overshoot, so a period that is not a whole number of steps
        // is stretched to the next step.
        tcTimer = 0.0f;
        tcPulse = 1.0f - tcPulse;
    }
    if (absTimer >= absPeriod) {
        absTimer = 0.0f;
        absPulse = 1.0f - absPulse;
    }
    for (WheelComponent* wheel : wheels) {
        UpdateWheel(*wheel, v);
    }
}

} // namespace NorvikEngine
