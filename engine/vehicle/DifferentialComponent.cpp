#include "vehicle/DifferentialComponent.h"

#include <cmath>
#include <memory>

#include "app/Initializer.h"
#include "app/Object.h"
#include "vehicle/VehicleMath.h"
#include "vehicle/WheelComponent.h"

namespace NorvikEngine {
namespace {

void init_DifferentialComponent(std::shared_ptr<Object>& object, void* data) {
    object->AddComponent(
        std::make_shared<DifferentialComponent>(*static_cast<const d_differential_data*>(data)));
}

float ZeroIfNaN(float v) {
    return std::isnan(v) ? 0.0f : v;
}

} // namespace

NORVIK_REGISTER_COMPONENT(TypeId::Differential, init_DifferentialComponent);

DifferentialComponent::DifferentialComponent(const d_differential_data& record)
    : id(record.component_id), leftWheelId(record.left_wheel_id), rightWheelId(record.right_wheel_id),
      isDrive(record.is_drive != 0) {}

void DifferentialComponent::Start() {
    auto object = owner.lock();
    if (!object) {
        return;
    }
    // A later match replaces an earlier one, as the host's identifiers are meant to be unique.
    for (const auto& wheel : object->GetComponents<WheelComponent>()) {
        if (wheel->id == leftWheelId) {
            leftWheel = wheel.get();
        }
        if (wheel->id == rightWheelId) {
            rightWheel = wheel.get();
        }
    }
}

void DifferentialComponent::PhysicsUpdate() {
    if (!isDrive || !HasWheels()) {
        return;
    }
    const float vL = leftWheel->treadSpeed;
    const float vR = rightWheel->treadSpeed;
    averageSpeed = ZeroIfNaN((vL + vR) * 0.5f);
    // Kept in double until stored: the per-step increment is orders of magnitude below the
    // stored value, so rounding it separately in float would bias the slow average.
    smoothedSpeed =
        ZeroIfNaN(static_cast<float>((static_cast<double>(vL) + static_cast<double>(vR)) * 0.5 * 0.0005 +
                                     0.995 * static_cast<double>(smoothedSpeed)));
    angularSpeed = ZeroIfNaN((vL * 0.5f) / leftWheel->radius + (vR * 0.5f) / rightWheel->radius);
}

void DifferentialComponent::Reset() {
    angularSpeed = 0.0f;
    smoothedSpeed = 0.0f;
    averageSpeed = 0.0f;
}

void DifferentialComponent::ApplyTorque(float torque) {
    if (!isDrive) {
        return;
    }
    switch (differentialType) {
    case Open:
        CalculateOpen(torque);
        break;
    case Locked:
        CalculateLocked(torque);
        break;
    case Viscous:
        CalculateViscous(torque);
        break;
    case LimitedSlip:
        CalculateLimitedSlip(torque);
        break;
    default:
        break;
    }
}

void DifferentialComponent::ApplyBrake(float brake) {
    if (leftWheel) {
        leftWheel->brakeInput = brake;
    }
    if (rightWheel) {
        rightWheel->brakeInput = brake;
    }
}

void DifferentialComponent::ApplyHandBrake(float handBrake) {
    if (leftWheel) {
        leftWheel->handBrakeInput = handBrake;
    }
    if (rightWheel) {
        rightWheel->handBrakeInput = handBrake;
    }
}

void DifferentialComponent::CalculateOpen(float torque) {
    if (!HasWheels()) {
        return;
    }
    const float vL = leftWheel->treadSpeed;
    const float vR = rightWheel->treadSpeed;
    // Below 1 m/s the ratio of speeds is noise; split evenly.
    float share = 0.5f;
    if (std::fmin(std::fabs(vL), std::fabs(vR)) > 1.0f) {
        share = std::fabs(vL) / (std::fabs(vL) + std::fabs(vR));
    }
    leftWheel->driveTorque = torque * ClampValue(share, 0.1f, 0.9f);
    rightWheel->driveTorque = torque * ClampValue(1.0f - share, 0.1f, 0.9f);
}

void DifferentialComponent::CalculateLocked(float torque) {
    if (!HasWheels()) {
        return;
    }
    // A wheel more than 5 m/s faster than the other is spinning free: all torque goes to the
    // slower one. Speeds are compared along the direction of travel: rolling backwards, the wheel
    // with the larger signed speed is the slower one, and comparing raw signed speeds there would
    // feed the free-spinning wheel and run it away in reverse.
    const float sign = leftWheel->treadSpeed + rightWheel->treadSpeed < 0.0f ? -1.0f : 1.0f;
    const float vL = sign * leftWheel->treadSpeed;
    const float vR = sign * rightWheel->treadSpeed;
    float left = torque / 2.0f;
    float right = torque / 2.0f;
    if (vL > vR + 5.0f) {
        left = 0.0f;
        right = torque;
    } else if (vR > vL + 5.0f) {
        left = torque;
        right = 0.0f;
    }
    leftWheel->driveTorque = left;
    rightWheel->driveTorque = right;
}

void DifferentialComponent::CalculateViscous(float torque) {
    if (!HasWheels()) {
        return;
    }
    const float slip = leftWheel->treadSpeed - rightWheel->treadSpeed;
    leftWheel->driveTorque = torque / 2.0f - 5000.0f * slip;
    rightWheel->driveTorque = torque / 2.0f + 5000.0f * slip;
}

void DifferentialComponent::CalculateLimitedSlip(float torque) {
    if (!HasWheels()) {
        return;
    }
    leftWheel->driveTorque = torque / 2.0f;
    rightWheel->driveTorque = torque / 2.0f;
}

float DifferentialComponent::GetRPM() const {
    if (!HasWheels()) {
        return 0.0f;
    }
    return (std::fabs(leftWheel->rotationAngle) + std::fabs(rightWheel->rotationAngle)) * 0.5f;
}

} // namespace NorvikEngine
