/*
 * Decides which gear a ClutchGearbox should be in, from the selector, the pedals and the engine
 * and wheel speeds. StartGear supplies the gear for selector and direction changes alike, and
 * ChooseGear asks for the shifts while driving. Adapt turns the driving style into aggressiveness,
 * which ChooseGear reads for its downshift point.
 */
#include "vehicle/DriverModel.h"

#include <algorithm>
#include <cmath>

#include "vehicle/ClutchGearbox.h"

namespace NorvikEngine {

// With maxRpm 6000, wheelRpm 800 and ratios 10 and 6, first gear would need 8000 rpm against a
// limit of 5900 and second needs 4800, so 2 is returned. Top gear is the untested fallback.
int32_t DriverModel::StartGear(const ClutchGearbox& gearbox, float maxRpm) {
    const int32_t forwardGears = gearbox.forwardGears;
    if (gearbox.wheelRpm <= 0.0f || forwardGears < 2) {
        return 1;
    }
    for (int32_t g = 1; g <= forwardGears - 1; ++g) {
        if (gearbox.wheelRpm * gearbox.Ratio(g) <= maxRpm - 100.0f) {
            return g;
        }
    }
    return forwardGears;
}

void DriverModel::ApplySelector(ClutchGearbox& gearbox, float maxRpm) {
    switch (gearbox.selector) {
    case 0:
        gearbox.gear = -1;
        break;
    case 1:
        gearbox.gear = 0;
        break;
    case 2:
        gearbox.gear = StartGear(gearbox, maxRpm);
        break;
    case 3:
        gearbox.gear = std::min(StartGear(gearbox, maxRpm), 2);
        break;
    case 4:
        gearbox.gear = 1;
        break;
    default:
        break;
    }
}

void DriverModel::ChangeDirection(ClutchGearbox& gearbox, float maxRpm, float throttle, float brake,
                                  float bodySpeed) {
    // Reverse is entered only from a forward gear, so the pedals do not pull the gearbox out of
    // neutral.
    if (bodySpeed < 1.0f && brake > 0.5f && throttle < 0.5f && gearbox.gear >= 1) {
        gearbox.gear = -1;
        if (gearbox.gearboxMode == 0) {
            gearbox.selector = 0;
        }
    } else if (brake < 0.5f && throttle > 0.5f && gearbox.gear < 0) {
        if (gearbox.gearboxMode == 0) {
            gearbox.selector = 2;
            gearbox.gear = StartGear(gearbox, maxRpm);
        } else {
            gearbox.gear = 1;
        }
    }
}

void DriverModel::ChooseGear(ClutchGearbox& gearbox, const CombustionEngine& engine, float groundRpm) const {
    const int32_t gear = gearbox.gear;
    const int32_t selector = gearbox.selector;
    if (gearbox.gearboxMode != 0 || (selector != 2 && selector != 3) || gear < 1) {
        return;
    }
    const float rpm = engine.rpm;
    const float maxRpm = engine.maxRpm;
    const float wheelRpm = gearbox.wheelRpm;
    const float top = maxRpm - 100.0f;
    // In first gear a high engine speed alone asks for no upshift, since a slipping clutch lets
    // the engine run ahead of the wheels; the wheel speed must call for it.
    const bool upWanted = (rpm > top && gear != 1) || wheelRpm * gearbox.Ratio(gear) > top;
    if (upWanted) {
        const bool allowed = selector == 2 ? (gear < gearbox.forwardGears && gearbox.clutch > 0.99f)
                                           : gear < std::min(gearbox.forwardGears, 2);
        if (allowed) {
            gearbox.StartShift(1);
        }
    } else if (gear > 1 && groundRpm * gearbox.Ratio(gear - 1) < maxRpm) {
        // Downshift when lugging, or earlier for an aggressive driver when the lower gear gives
        // more torque at the wheels' speed.
        const bool lugging = rpm < engine.minRpm;
        // With minRpm 1000, rpmBand 5000 and aggressiveness 0.8 the threshold is 1000 + 0.8 * 5000
        // * 0.25 = 2000 rpm.
        const bool kickDown = rpm < engine.minRpm + aggressiveness * engine.rpmBand * 0.25f &&
                              engine.GetTorque(wheelRpm * gearbox.Ratio(gear - 1)) * engine.baseTorque >
                                  engine.GetTorque(wheelRpm * gearbox.Ratio(gear)) * engine.baseTorque;
        if (lugging || kickDown) {
            gearbox.shift(-1);
        }
    }
}

// From 0 it takes about 100 hard steps to reach 1, while about 70 gentle steps halve the value.
void DriverModel::Adapt(DrivingStyle style) {
    if (style == DrivingStyle::Hard) {
        aggressiveness = std::fmin(aggressiveness + 0.01f, 1.0f);
    } else if (style == DrivingStyle::Gentle) {
        aggressiveness = aggressiveness / 1.01f;
    }
}

} // namespace NorvikEngine
