/*
 * Runs the drivetrain of one object on top of the engine, gearbox and driver model it builds on.
 * Start collects the sibling differentials and a wheel radius and sets canDrive, without which
 * PhysicsUpdate does no work. UpdateInputEvents turns the host's pedals into accelerator and
 * brake, starts a stopped engine and changes direction. A physics step carries wheel speed from
 * the drive differentials to the engine and clutch, and clutch torque back to them; BridgeWrite
 * publishes the results.
 */
#include "vehicle/EngineComponent.h"

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>

#include "app/Constants.h"
#include "app/Initializer.h"
#include "app/Object.h"
#include "softbody/SoftBodyComponent.h"
#include "vehicle/DifferentialComponent.h"
#include "vehicle/WheelComponent.h"

namespace NorvikEngine {
namespace {

constexpr float RAD_PER_S_TO_RPM = 9.549296f;

void init_EngineComponent(std::shared_ptr<Object>& object, void* data) {
    const auto& record = *static_cast<const d_engine_data*>(data);
    // A count without its buffer is a broken record, not an engine without gears or curve.
    if (record.gear_ratio_count > 0 && record.gear_ratios == nullptr) {
        throw std::runtime_error("Engine: gear_ratio_count " + std::to_string(record.gear_ratio_count) +
                                 " but gear_ratios is null");
    }
    if (record.torque_point_count > 0 && record.torque_points == nullptr) {
        throw std::runtime_error("Engine: torque_point_count " + std::to_string(record.torque_point_count) +
                                 " but torque_points is null");
    }
    object->AddComponent(std::make_shared<EngineComponent>(record));
}

} // namespace

NORVIK_REGISTER_COMPONENT(TypeId::Engine, init_EngineComponent);

EngineComponent::EngineComponent(const d_engine_data& record)
    : CombustionEngine(record), ClutchGearbox(record) {
    rpmOut = record.rpm_out;
    torqueOut = record.torque_out;
    throttleIn = record.throttle_in;
    brakeIn = record.brake_in;
    gearOut = record.gear_out;
}

void EngineComponent::Start() {
    softBody = GetComponent<SoftBodyComponent>().get();
    referenceNode = softBody && !softBody->nodes.empty() ? &softBody->nodes[0] : nullptr;
    differentials.clear();
    driveDifferentials.clear();
    wheelRadius = 0.0f;
    bool hasWheel = false;
    if (auto object = owner.lock()) {
        for (const auto& differential : object->GetComponents<DifferentialComponent>()) {
            differentials.push_back(differential.get());
            if (differential->isDrive) {
                driveDifferentials.push_back(differential.get());
            }
        }
        if (auto wheel = GetComponent<WheelComponent>()) {
            wheelRadius = wheel->radius;
            hasWheel = true;
        }
    }
    // Requiring a drive differential also keeps driveCount in PhysicsUpdate from being a zero
    // divisor.
    canDrive = hasWheel && !driveDifferentials.empty() && forwardGears >= 1;
}

// During a shift only accelerator is stored, because throttle is then under the shift's control.
void EngineComponent::autoSetAcc(float a) {
    accelerator = a;
    if (!shifting) {
        throttle = a;
    }
}

// The engine jumps straight to idle speed without cranking. Gearbox modes above 1 keep their
// current gear.
void EngineComponent::StartEngine() {
    contact = true;
    rpm = idleRpm;
    running = true;
    if (gearboxMode <= 1) {
        gear = 1;
        if (gearboxMode == 0) {
            selector = 2;
        }
    }
}

// With contact cleared, a pedal press no longer restarts the engine in UpdateInputEvents.
void EngineComponent::OffStart() {
    contact = false;
    running = false;
    clutch = 0.0f;
    clutchTorque = 0.0f;
    throttle = 0.0f;
    rpm = 0.0f;
    gear = 0;
    shifting = 0;
    pendingShift = 0;
    postShift = 0;
    selector = 5;
    if (gearboxMode == 0) {
        selector = 1;
    }
}

void EngineComponent::autoShiftSet(int32_t k) {
    selector = k;
    updateShifts();
}

// Positions run from 0, reverse, to 4, first gear, so moving up lowers the number and stops at 0.
void EngineComponent::autoShiftUp() {
    if (selector != 0) {
        selector -= 1;
        updateShifts();
    }
}

void EngineComponent::autoShiftDown() {
    if (selector != 4) {
        selector += 1;
        updateShifts();
    }
}

void EngineComponent::BridgeRead() {
    UpdateInputEvents(0.0f);
}

void EngineComponent::UpdateInputEvents(float /*dt*/) {
    float speedAvg = 0.0f;
    if (!driveDifferentials.empty()) {
        for (const DifferentialComponent* differential : driveDifferentials) {
            speedAvg += differential->smoothedSpeed;
        }
        speedAvg /= static_cast<float>(driveDifferentials.size());
    }
    const float t = throttleIn ? *throttleIn : 0.0f;
    const float b = brakeIn ? *brakeIn : 0.0f;

    // This comes before the pedals are mapped because StartEngine can change the gear, and the
    // mapping depends on its sign.
    if (contact && !running && (t > 0.0f || b > 0.0f)) {
        StartEngine();
    }
    // In reverse the pedals swap: "brake" drives backwards and "throttle" brakes.
    if (gear < 0) {
        accelerator = b;
        brakePedal = t;
    } else {
        accelerator = t;
        brakePedal = b;
    }
    if (!shifting) {
        throttle = accelerator;
    }

    // Direction changes only near a standstill (the smoothed speed is a tenth of m/s).
    if (std::fabs(speedAvg) <= 1.0f) {
        // The smoothed speed settles at 0.1 of the mean tread speed, so the limit of 1 corresponds
        // to a steady 10 m/s; ChangeDirection holds the tighter limit of 1 m/s for entering
        // reverse. A gear changed here affects the pedal mapping only from the next call.
        const float bodySpeed = referenceNode ? referenceNode->velocity.length() : 0.0f;
        DriverModel::ChangeDirection(*this, maxRpm, t, b, bodySpeed);
    }

    for (DifferentialComponent* differential : differentials) {
        differential->ApplyBrake(brakePedal);
    }
}

void EngineComponent::PhysicsUpdate() {
    if (!canDrive) {
        // Nothing to drive: keep the published torque at zero and the state finite.
        clutchTorque = 0.0f;
        return;
    }
    const float driveCount = static_cast<float>(driveDifferentials.size());
    float angular = 0.0f;
    for (const DifferentialComponent* differential : driveDifferentials) {
        angular += differential->angularSpeed;
    }
    // 100 rad/s becomes about 955 rpm. This has to be set before UpdateEngineSim, whose gear
    // choice reads it.
    wheelRpm = (angular / driveCount) * RAD_PER_S_TO_RPM;

    UpdateEngineSim(PHYSICS_STEP);

    // Taken after the simulation so that it uses this step's clutch torque: 300 N·m over two drive
    // differentials gives 150 each.
    const float share = clutchTorque / driveCount;
    float speed = 0.0f;
    for (DifferentialComponent* differential : driveDifferentials) {
        differential->ApplyTorque(share);
        speed += differential->averageSpeed;
    }
    wheelSpeed = speed / driveCount;
}

void EngineComponent::UpdateEngineSim(float dt) {
    const float mixture = Mixture();
    CoupleEngine(*this, NetTorque(mixture, dt), dt);
    const bool automaticClutch = gearboxMode == 0 || gearboxMode == 1;
    if (automaticClutch && !WorkClutch(*this, accelerator, mixture, dt)) {
        return;
    }
    // While a shift runs the driver neither chooses a gear nor learns, and the clutch is not
    // slipped for over-speed.
    if (InShift()) {
        return;
    }
    if (wheelRadius != 0.0f) {
        const float groundSpeed = referenceNode ? referenceNode->velocity.length() : 0.0f;
        // 20 m/s on a 0.3 m radius gives about 637 rpm.
        groundRpm = groundSpeed / wheelRadius * RAD_PER_S_TO_RPM;
    }
    // ChooseGear returns at once unless gearboxMode is 0, but the learning and over-speed calls
    // below are reached in the other modes too.
    ChooseGear(*this, *this, groundRpm);
    Adapt(UpdateHistories(mixture, brakePedal));
    ProtectFromOverSpeed(maxRpm);
}

void EngineComponent::BridgeWrite() {
    if (rpmOut) {
        *rpmOut = rpm;
    }
    if (gearOut) {
        *gearOut = gear;
    }
    if (torqueOut) {
        *torqueOut = clutchTorque;
    }
}

// Returns to gearbox mode 0 whatever mode was set, with the engine already running at idle, so no
// pedal press is needed to start it.
void EngineComponent::Reset() {
    accelerator = 0.0f;
    gearboxMode = 0;
    selector = 2;
    groundRpm = 0.0f;
    wheelRpm = 0.0f;
    clutchTorque = 0.0f;
    wheelSpeed = 0.0f;
    contact = true;
    running = true;
    rpm = idleRpm;
    gear = 1;
}

} // namespace NorvikEngine
