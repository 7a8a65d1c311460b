#include "vehicle/EngineComponent.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>

#include "app/Constants.h"
#include "app/Initializer.h"
#include "app/Object.h"
#include "softbody/SoftBodyComponent.h"
#include "vehicle/DifferentialComponent.h"
#include "vehicle/VehicleMath.h"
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

EngineComponent::EngineComponent(const d_engine_data& record) {
    baseTorque = record.base_torque;
    frictionTorque = baseTorque / -5.0f;
    finalRatio = record.final_ratio;
    maxRpm = std::fabs(record.max_rpm);
    minRpm = std::fabs(record.min_rpm);
    idleRpm = std::fmin(minRpm, 800.0f);
    stallRpm = 300.0f;
    clutchTime = 0.2f;
    shiftTime = 0.5f;
    postShiftTime = 0.2f;
    rpmBand = maxRpm - minRpm;

    const int32_t ratioCount =
        record.gear_ratio_count > 0 && record.gear_ratios ? record.gear_ratio_count : 0;
    gearRatios.resize(static_cast<size_t>(ratioCount));
    for (int32_t i = 0; i < ratioCount; ++i) {
        // Reverse is stored negative so that rpm / ratio gives the signed wheel speed.
        gearRatios[static_cast<size_t>(i)] =
            i == 0 ? -record.gear_ratios[0] * finalRatio : record.gear_ratios[i] * finalRatio;
    }
    forwardGears = ratioCount - 2;

    const int32_t pointCount =
        record.torque_point_count > 0 && record.torque_points ? record.torque_point_count : 0;
    for (int32_t i = 0; i < pointCount; ++i) {
        const float x = record.torque_points[2 * i];
        const float y = record.torque_points[2 * i + 1];
        torqueCurve.AddPoint(Vector<2, float>(x, y));
        curveRpm.push_back(x);
        curveFactor.push_back(y);
    }

    inertia = record.inertia;
    clutchForce = record.clutch_force;
    if (record.clutch_time > 0.0f) {
        clutchTime = record.clutch_time;
    }
    if (record.shift_time > 0.0f) {
        shiftTime = record.shift_time;
        postShiftTime = record.shift_time;
    }
    if (record.idle_rpm > 0.0f) {
        idleRpm = record.idle_rpm;
    }
    if (record.stall_rpm > 0.0f) {
        stallRpm = record.stall_rpm;
    }
    if (record.braking_torque > 0.0f) {
        frictionTorque = -record.braking_torque;
    }
    shiftTime = std::fmax(shiftTime, 0.0f);
    postShiftTime = std::fmax(postShiftTime, 0.0f);
    // The clutch must be able to open and close again within one shift.
    clutchTime = ClampValue(clutchTime, 0.0f, 0.9f * shiftTime);
    // Stalling has to lie below idle, or the automatic clutch would open at idle.
    stallRpm = ClampValue(stallRpm, 0.0f, 0.9f * idleRpm);
    if (clutchForce < 0.0f) {
        clutchForce = 5000.0f;
    }

    // A car is placed with its engine idling in first gear, as a reset leaves it: the rev counter
    // reads idle from the first frame, and the automatic clutch stays open at idle.
    running = true;
    rpm = idleRpm;
    gear = forwardGears >= 1 ? 1 : 0;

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
    canDrive = hasWheel && !driveDifferentials.empty() && forwardGears >= 1;
}

float EngineComponent::GetTorque(float x) const {
    const size_t n = curveRpm.size();
    if (n == 0) {
        return 0.0f;
    }
    if (n == 1 || curveRpm.front() == curveRpm.back()) {
        return curveFactor.front();
    }
    // The spline spreads its parameter evenly over the points by index, so the rpm only picks the
    // position between the first and last point; interior rpm values do not choose the segment.
    const float u = ClampValue((x - curveRpm.front()) / (curveRpm.back() - curveRpm.front()), 0.0f, 1.0f);
    return torqueCurve.Interpolate(u).y;
}

float EngineComponent::GetCrankFactor() const {
    return ClampValue((rpm - 1.1f * idleRpm) / (maxRpm - 1.1f * idleRpm), 0.0f, 1.0f) * 5.0f;
}

float EngineComponent::getPrimeMixture() const {
    if (!priming) {
        return 0.0f;
    }
    const float c = GetCrankFactor();
    if (c < 0.9f) {
        return 1.0f;
    }
    if (c >= 1.0f) {
        return 0.0f;
    }
    return (1.0f - c) * 10.0f;
}

float EngineComponent::GetAccToHoldRPM() const {
    const float r = rpm / maxRpm;
    return r * r * (-frictionTorque) / (GetTorque(rpm) * baseTorque);
}

void EngineComponent::autoSetAcc(float a) {
    accelerator = a;
    if (!shifting) {
        throttle = a;
    }
}

void EngineComponent::setManualClutch(float p) {
    if (gearboxMode > 1) {
        clutch = 1.0f - std::fmax(p, 0.0f);
    }
}

void EngineComponent::SetTCaseRatio(float r) {
    if (r < 1.0f) {
        return;
    }
    for (float& ratio : gearRatios) {
        ratio /= transferRatio;
    }
    transferRatio = r;
    for (float& ratio : gearRatios) {
        ratio *= r;
    }
}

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

void EngineComponent::StartShift(int32_t delta) {
    pendingShift = delta;
    shiftTimer = 0.0f;
    shifting = 1;
}

void EngineComponent::shift(int32_t delta) {
    const int32_t target = gear + delta;
    if (delta == 0 || target <= -2 || target > forwardGears) {
        return;
    }
    if (gearboxMode <= 1) {
        StartShift(delta);
    } else if (clutch <= 0.25f) {
        gear = target;
    }
}

void EngineComponent::shiftTo(int32_t g) {
    if (g > -2 && g != gear && g <= forwardGears) {
        shift(g - gear);
    }
}

int32_t EngineComponent::StartGear() const {
    if (wheelRpm <= 0.0f || forwardGears < 2) {
        return 1;
    }
    for (int32_t g = 1; g <= forwardGears - 1; ++g) {
        if (wheelRpm * Ratio(g) <= maxRpm - 100.0f) {
            return g;
        }
    }
    return forwardGears;
}

void EngineComponent::ApplySelector() {
    switch (selector) {
    case 0:
        gear = -1;
        break;
    case 1:
        gear = 0;
        break;
    case 2:
        gear = StartGear();
        break;
    case 3:
        gear = std::min(StartGear(), 2);
        break;
    case 4:
        gear = 1;
        break;
    default:
        break;
    }
}

void EngineComponent::autoShiftSet(int32_t k) {
    selector = k;
    ApplySelector();
}

void EngineComponent::autoShiftUp() {
    if (selector != 0) {
        selector -= 1;
        ApplySelector();
    }
}

void EngineComponent::autoShiftDown() {
    if (selector != 4) {
        selector += 1;
        ApplySelector();
    }
}

void EngineComponent::ToggleAutoShiftMode() {
    gearboxMode = (gearboxMode + 1) % 5;
    if (gearboxMode != 0) {
        selector = 5;
        if (gearboxMode == 4) {
            gearRange = 0;
        }
    } else {
        selector = gear > 0 ? 2 : (gear == 0 ? 1 : 0);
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
        const float bodySpeed = referenceNode ? referenceNode->velocity.length() : 0.0f;
        if (bodySpeed < 1.0f && b > 0.5f && t < 0.5f && gear >= 1) {
            gear = -1;
            if (gearboxMode == 0) {
                selector = 0;
            }
        } else if (b < 0.5f && t > 0.5f && gear < 0) {
            if (gearboxMode == 0) {
                selector = 2;
                gear = StartGear();
            } else {
                gear = 1;
            }
        }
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
    wheelRpm = (angular / driveCount) * RAD_PER_S_TO_RPM;

    UpdateEngineSim(PHYSICS_STEP);

    const float share = clutchTorque / driveCount;
    float speed = 0.0f;
    for (DifferentialComponent* differential : driveDifferentials) {
        differential->ApplyTorque(share);
        speed += differential->averageSpeed;
    }
    wheelSpeed = speed / driveCount;
}

void EngineComponent::UpdateEngineSim(float dt) {
    // 1. Mixture: the idle governor keeps a little fuel flowing at or below idle.
    float m = std::fmax(getIdleMixture(), throttle);
    if (priming) {
        m = std::fmax(getPrimeMixture(), m);
    } else {
        m = std::fmax(0.0f, m);
    }

    // 2. Net engine torque, N·m.
    float net;
    if (running) {
        // Friction grows with speed; throttle opens the engine and removes the pumping loss.
        net = (1.0f - throttle) * rpm * frictionTorque / maxRpm;
    } else if (contact && starter) {
        net = 0.0f;
    } else {
        net = frictionTorque;
    }
    if (rpm > 100.0f) {
        net += (-8.0f * pumpWork) / (rpm * 0.105f * dt);
    }
    // Combustion is cut above 1.25 x maxRpm: the rev limiter.
    if (running && rpm < 1.25f * maxRpm) {
        net += m * GetTorque(rpm) * baseTorque;
    }
    if (!running && contact && starter && rpm < idleRpm) {
        net += baseTorque * std::exp(-2.7f * rpm / idleRpm) - frictionTorque;
    }

    // 3. Engine speed and clutch torque.
    if (gear == 0) {
        clutchTorque = 0.0f;
        rpm = std::fmax(rpm + net * dt / inertia, 0.0f);
    } else {
        const float r = Ratio(gear);
        // The clutch torque of the previous step loads the engine (explicit coupling).
        rpm += (net - clutchTorque / r) * dt / inertia;
        const float maxT = std::fmax(GetTorque(rpm) * baseTorque, baseTorque);
        const float limit = 1.5f * maxT * std::fabs(Ratio(1));
        const float slip = rpm / r - wheelRpm;
        const float raw = ClampValue(slip * clutch * clutchForce, -limit, limit);
        // Near zero slip the torque fades out, so a locked-up clutch does not chatter.
        const float fade = std::fabs(slip) > 15.0f ? 1.0f : 1.0f - FastExp(-std::fabs(slip));
        clutchTorque = fade * raw;
        rpm = std::fmax(rpm, 0.0f);
    }

    const bool automaticClutch = gearboxMode == 0 || gearboxMode == 1;
    if (automaticClutch) {
        // 5. Shift sequence: open the clutch and lift the throttle, change gear, then feed the
        // throttle back in over the last clutchTime of the shift.
        if (shifting) {
            shiftTimer += dt;
            bool releasing = false;
            if (pendingShift != 0) {
                const float release = std::fmin(clutchTime, shiftTime - clutchTime);
                if (shiftTimer > release) {
                    if (selector != 1) {
                        const int32_t next = std::min(forwardGears, gear + pendingShift);
                        gear = next < 0 ? -1 : next;
                    }
                    pendingShift = 0;
                } else {
                    const float q0 = 1.0f - shiftTimer / release;
                    const float q = q0 * q0;
                    clutch = std::fmin(clutch, q);
                    throttle = std::fmin(accelerator, q);
                    releasing = true;
                }
            }
            if (shiftTimer > shiftTime) {
                shifting = 0;
                postShift = 1;
                postShiftTimer = 0.0f;
                throttle = accelerator;
            } else if (!releasing && gear != 0) {
                if (shiftTimer >= shiftTime - clutchTime) {
                    throttle =
                        std::sqrt((shiftTimer - (shiftTime - clutchTime)) / clutchTime) * 0.5f * accelerator;
                }
            }
        }

        // 6. Post-shift ramp: half throttle rising to full, or engine braking re-engaged smoothly.
        if (postShift) {
            postShiftTimer += dt;
            if (postShiftTimer > postShiftTime) {
                postShift = 0;
            } else if (accelerator > 0.0f) {
                throttle = 0.5f * accelerator * (1.0f + postShiftTimer / postShiftTime);
            } else if (gear == 0) {
                clutch = 0.0f;
                return;
            } else if (wheelRpm > rpm / Ratio(gear)) {
                clutch = std::fmax(clutch, std::sqrt(postShiftTimer / postShiftTime));
            }
        }

        // 7. Automatic clutch.
        if (gear == 0) {
            clutch = 0.0f;
        } else {
            const float low = 0.25f * stallRpm + 0.75f * minRpm;
            if (rpm < low) {
                clutch = 0.0f; // about to stall: open completely
            } else if (rpm <= minRpm) {
                if (minRpm > low) {
                    const float u = (rpm - low) / (minRpm - low);
                    clutch = std::fmin(clutch, u * u);
                }
            } else if (pendingShift == 0 && clutch < 1.0f) {
                const float r = Ratio(gear);
                const float bound = 1.5f * GetTorque(rpm) * baseTorque * std::fabs(Ratio(1));
                const float full = ClampValue((rpm / r - wheelRpm) * clutchForce, -bound, bound) / r;
                const float k =
                    std::fmin((rpm - minRpm) / (std::sqrt(std::fmax(m, 0.2f)) * rpmBand * 0.4f), 1.0f);
                const float wanted = GetTorque(rpm) * baseTorque * std::fmin(throttle, 0.9f) * k;
                // Engage just far enough to pass the torque the driver asks for; never release
                // here. A NaN (zero slip) leaves the clutch as it is.
                const float engagement = std::fmin(std::fabs(full), wanted) / full;
                if (engagement > clutch) {
                    clutch = engagement;
                }
            }
            clutch = ClampValue(clutch, 0.0f, 1.0f);
        }
    }

    // 8. No gear choice, statistics or over-speed cut while a shift is running.
    if (shifting || postShift) {
        return;
    }

    // 9.
    if (wheelRadius != 0.0f) {
        const float groundSpeed = referenceNode ? referenceNode->velocity.length() : 0.0f;
        groundRpm = groundSpeed / wheelRadius * RAD_PER_S_TO_RPM;
    }

    // 10. Automatic gear choice.
    if (gearboxMode == 0 && (selector == 2 || selector == 3) && gear >= 1) {
        const float top = maxRpm - 100.0f;
        const bool upWanted = (rpm > top && gear != 1) || wheelRpm * Ratio(gear) > top;
        if (upWanted) {
            const bool allowed =
                selector == 2 ? (gear < forwardGears && clutch > 0.99f) : gear < std::min(forwardGears, 2);
            if (allowed) {
                StartShift(1);
            }
        } else if (gear > 1 && groundRpm * Ratio(gear - 1) < maxRpm) {
            // Downshift when lugging, or earlier for an aggressive driver when the lower gear
            // gives more torque at the wheels' speed.
            const bool lugging = rpm < minRpm;
            const bool kickDown = rpm < minRpm + aggressiveness * rpmBand * 0.25f &&
                                  GetTorque(wheelRpm * Ratio(gear - 1)) * baseTorque >
                                      GetTorque(wheelRpm * Ratio(gear)) * baseTorque;
            if (lugging || kickDown) {
                shift(-1);
            }
        }
    }

    // 11.
    UpdateHistories(m);

    // 12. Over-speed protection: slip the clutch when the wheels would spin the engine past the
    // limiter, or drive it backwards.
    if (gear != 0) {
        const float driven = wheelRpm * Ratio(gear);
        if (std::fabs(driven) > 1.25f * maxRpm) {
            clutch = std::fmin(clutch, 1.0f / (std::fabs(driven - 1.25f * maxRpm) * 0.5f + 1.0f));
        }
        const float gearNumber = static_cast<float>(gear);
        if (wheelRpm * gearNumber < -10.0f) {
            clutch = std::fmin(clutch, 1.0f / (std::fabs(-10.0f - gearNumber * wheelRpm) * 0.5f + 1.0f));
        }
    }
}

void EngineComponent::UpdateHistories(float mixture) {
    mixtureHistory.PushFront(mixture);
    brakeHistory.PushFront(brakePedal);
    // The means of the newest 50 and of all entries of both histories, against 0.8 and 0.5. The
    // running sums settle these comparisons almost always; near a threshold the float means are
    // summed as before, so the outcome is the same bit for bit.
    bool high = false;
    bool low = mixture < 0.5f && brakePedal < 0.5f;
    if (!mixtureHistory.TestMeans(0.8f, 0.5f, high, low) || !brakeHistory.TestMeans(0.8f, 0.5f, high, low)) {
        float means[4];
        mixtureHistory.MeansOfNewestAndAll(50, means[0], means[1]);
        brakeHistory.MeansOfNewestAndAll(50, means[2], means[3]);
        high = false;
        low = mixture < 0.5f && brakePedal < 0.5f;
        for (float mean : means) {
            high = high || mean > 0.8f;
            low = low && mean < 0.5f;
        }
    }
    if (high) {
        aggressiveness = std::fmin(aggressiveness + 0.01f, 1.0f);
    } else if (low) {
        aggressiveness = aggressiveness / 1.01f;
    }
    if (mixtureHistory.Size() > 200) {
        mixtureHistory.PopBack();
    }
    if (brakeHistory.Size() > 200) {
        brakeHistory.PopBack();
    }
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
