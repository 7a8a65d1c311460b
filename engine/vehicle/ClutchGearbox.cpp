#include "vehicle/ClutchGearbox.h"

#include <algorithm>
#include <cmath>

#include "vehicle/CombustionEngine.h"
#include "vehicle/VehicleMath.h"

namespace NorvikEngine {

ClutchGearbox::ClutchGearbox(const d_engine_data& record) {
    finalRatio = record.final_ratio;
    clutchTime = 0.2f;
    shiftTime = 0.5f;
    postShiftTime = 0.2f;

    const int32_t ratioCount =
        record.gear_ratio_count > 0 && record.gear_ratios ? record.gear_ratio_count : 0;
    gearRatios.resize(static_cast<size_t>(ratioCount));
    for (int32_t i = 0; i < ratioCount; ++i) {
        // Reverse is stored negative so that rpm / ratio gives the signed wheel speed.
        gearRatios[static_cast<size_t>(i)] =
            i == 0 ? -record.gear_ratios[0] * finalRatio : record.gear_ratios[i] * finalRatio;
    }
    forwardGears = ratioCount - 2;

    clutchForce = record.clutch_force;
    if (record.clutch_time > 0.0f) {
        clutchTime = record.clutch_time;
    }
    if (record.shift_time > 0.0f) {
        shiftTime = record.shift_time;
        postShiftTime = record.shift_time;
    }
    shiftTime = std::fmax(shiftTime, 0.0f);
    postShiftTime = std::fmax(postShiftTime, 0.0f);
    // The clutch must be able to open and close again within one shift.
    clutchTime = ClampValue(clutchTime, 0.0f, 0.9f * shiftTime);
    if (clutchForce < 0.0f) {
        clutchForce = 5000.0f;
    }

    // A car is placed in first gear, as a reset leaves it; the automatic clutch stays open at idle.
    gear = forwardGears >= 1 ? 1 : 0;
}

void ClutchGearbox::setManualClutch(float p) {
    if (gearboxMode > 1) {
        clutch = 1.0f - std::fmax(p, 0.0f);
    }
}

void ClutchGearbox::SetTCaseRatio(float r) {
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

void ClutchGearbox::StartShift(int32_t delta) {
    pendingShift = delta;
    shiftTimer = 0.0f;
    shifting = 1;
}

void ClutchGearbox::shift(int32_t delta) {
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

void ClutchGearbox::shiftTo(int32_t g) {
    if (g > -2 && g != gear && g <= forwardGears) {
        shift(g - gear);
    }
}

void ClutchGearbox::ToggleAutoShiftMode() {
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

void ClutchGearbox::CoupleEngine(CombustionEngine& engine, float net, float dt) {
    float& rpm = engine.rpm;
    if (gear == 0) {
        clutchTorque = 0.0f;
        rpm = std::fmax(rpm + net * dt / engine.inertia, 0.0f);
        return;
    }
    const float r = Ratio(gear);
    // The clutch torque of the previous step loads the engine (explicit coupling).
    rpm += (net - clutchTorque / r) * dt / engine.inertia;
    const float maxT = std::fmax(engine.GetTorque(rpm) * engine.baseTorque, engine.baseTorque);
    const float limit = 1.5f * maxT * std::fabs(Ratio(1));
    const float slip = rpm / r - wheelRpm;
    const float raw = ClampValue(slip * clutch * clutchForce, -limit, limit);
    // Near zero slip the torque fades out, so a locked-up clutch does not chatter.
    const float fade = std::fabs(slip) > 15.0f ? 1.0f : 1.0f - FastExp(-std::fabs(slip));
    clutchTorque = fade * raw;
    rpm = std::fmax(rpm, 0.0f);
}

bool ClutchGearbox::WorkClutch(CombustionEngine& engine, float accelerator, float mixture, float dt) {
    const float rpm = engine.rpm;
    float& throttle = engine.throttle;
    // The shift sequence: open the clutch and lift the throttle, change gear, then feed the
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

    // The post-shift ramp: half throttle rising to full, or engine braking re-engaged smoothly.
    if (postShift) {
        postShiftTimer += dt;
        if (postShiftTimer > postShiftTime) {
            postShift = 0;
        } else if (accelerator > 0.0f) {
            throttle = 0.5f * accelerator * (1.0f + postShiftTimer / postShiftTime);
        } else if (gear == 0) {
            clutch = 0.0f;
            return false;
        } else if (wheelRpm > rpm / Ratio(gear)) {
            clutch = std::fmax(clutch, std::sqrt(postShiftTimer / postShiftTime));
        }
    }

    // The automatic clutch.
    if (gear == 0) {
        clutch = 0.0f;
        return true;
    }
    const float minRpm = engine.minRpm;
    const float low = 0.25f * engine.stallRpm + 0.75f * minRpm;
    if (rpm < low) {
        clutch = 0.0f; // about to stall: open completely
    } else if (rpm <= minRpm) {
        if (minRpm > low) {
            const float u = (rpm - low) / (minRpm - low);
            clutch = std::fmin(clutch, u * u);
        }
    } else if (pendingShift == 0 && clutch < 1.0f) {
        const float r = Ratio(gear);
        const float bound = 1.5f * engine.GetTorque(rpm) * engine.baseTorque * std::fabs(Ratio(1));
        const float full = ClampValue((rpm / r - wheelRpm) * clutchForce, -bound, bound) / r;
        const float k =
            std::fmin((rpm - minRpm) / (std::sqrt(std::fmax(mixture, 0.2f)) * engine.rpmBand * 0.4f), 1.0f);
        const float wanted = engine.GetTorque(rpm) * engine.baseTorque * std::fmin(throttle, 0.9f) * k;
        // Engage just far enough to pass the torque the driver asks for; never release here. A
        // NaN (zero slip) leaves the clutch as it is.
        const float engagement = std::fmin(std::fabs(full), wanted) / full;
        if (engagement > clutch) {
            clutch = engagement;
        }
    }
    clutch = ClampValue(clutch, 0.0f, 1.0f);
    return true;
}

void ClutchGearbox::ProtectFromOverSpeed(float maxRpm) {
    if (gear == 0) {
        return;
    }
    const float driven = wheelRpm * Ratio(gear);
    if (std::fabs(driven) > 1.25f * maxRpm) {
        clutch = std::fmin(clutch, 1.0f / (std::fabs(driven - 1.25f * maxRpm) * 0.5f + 1.0f));
    }
    const float gearNumber = static_cast<float>(gear);
    if (wheelRpm * gearNumber < -10.0f) {
        clutch = std::fmin(clutch, 1.0f / (std::fabs(-10.0f - gearNumber * wheelRpm) * 0.5f + 1.0f));
    }
}

} // namespace NorvikEngine
