// The automatic gearbox's driver: the selector positions and the gear each starts in, reverse
// chosen and left at a standstill by the pedals, the automatic up- and downshifts, and how
// aggressively the car is driven, learnt from the engine's mixture and brake histories.
//
// Depends on: vehicle/ClutchGearbox (the gearbox it shifts), vehicle/CombustionEngine (its speed,
// torque and histories).
#pragma once

#include <cstdint>

#include "vehicle/CombustionEngine.h"

namespace NorvikEngine {

class ClutchGearbox;

class DriverModel {
public:
    /// The gear the drive positions start in: the lowest that keeps the engine below maxRpm - 100,
    /// rpm, at the gearbox's wheel speed.
    static int32_t StartGear(const ClutchGearbox& gearbox, float maxRpm);
    /// Puts the gearbox in the gear its selector position stands for.
    static void ApplySelector(ClutchGearbox& gearbox, float maxRpm);

    /// Near a standstill (bodySpeed, m/s): a brake press without throttle selects reverse, and a
    /// throttle press without brake leaves it for the start gear. Pedals in [0, 1].
    static void ChangeDirection(ClutchGearbox& gearbox, float maxRpm, float throttle, float brake,
                                float bodySpeed);
    /// The automatic gear choice in the drive positions: up near the top speed of the gear, down
    /// when lugging, or earlier for an aggressive driver when the lower gear gives more torque.
    /// groundRpm is the body's speed over the wheel radius, rpm.
    void ChooseGear(ClutchGearbox& gearbox, const CombustionEngine& engine, float groundRpm) const;
    /// Drives harder after hard steps and relaxes after gentle ones.
    void Adapt(DrivingStyle style);

    /// How hard the driver drives, [0, 1]; holds gears longer before downshifting.
    float aggressiveness = 0.0f;
};

} // namespace NorvikEngine
