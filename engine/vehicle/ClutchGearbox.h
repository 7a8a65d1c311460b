// The clutch and the gearbox between the engine and the drive differentials: the gear ratios and
// the transfer case, the clutch that couples the engine speed to the wheels' and limits the torque
// it passes, the timed shift sequence with its throttle lift, the automatic clutch that opens near
// stalling and engages only as far as the driver asks, and the over-speed protection.
//
// Depends on: vehicle/CombustionEngine (the engine it couples).
#pragma once

#include <cstdint>
#include <vector>

#include "norvik/norvik_records_vehicle.h"

namespace NorvikEngine {

class CombustionEngine;

class ClutchGearbox {
public:
    /// Creation defaults and clamps of the clutch's and gearbox's part of the record. Copies the
    /// gear ratios; starts in first gear when there is a forward gear, else in neutral.
    explicit ClutchGearbox(const d_engine_data& record);

    /// Ratio of gear g (-1 reverse, 1.. forward), engine rpm per wheel rpm.
    float Ratio(int32_t g) const { return gearRatios[static_cast<size_t>(g + 1)]; }
    /// Clutch torque, N·m.
    float GetTorque() const { return clutchTorque; }
    void SetClutch(float c) { clutch = c; }
    float GetClutch() const { return clutch; }
    float GetClutchForce() const { return clutchForce; }
    void setManualClutch(float p);
    void SetTCaseRatio(float r);
    int32_t GetGear() const { return gear; }
    void SetGear(int32_t g) { gear = g; }
    int32_t GetGearRange() const { return gearRange; }
    void SetGearRange(int32_t r) { gearRange = r; }
    /// A timed shift by delta gears with the automatic clutch, or at once with a manual clutch
    /// that is nearly open; nothing when the target gear does not exist.
    void shift(int32_t delta);
    void shiftTo(int32_t g);
    int32_t getAutoShift() const { return selector; }
    void ToggleAutoShiftMode();
    int32_t GetAutoShiftMode() const { return gearboxMode; }
    void SetAutoMode(int32_t m) { gearboxMode = m; }

    /// Starts the timed shift by delta gears.
    void StartShift(int32_t delta);
    /// True while a shift or its post-shift ramp runs.
    bool InShift() const { return shifting || postShift; }

    /// The engine's speed over dt, s, under net torque, N·m, and the load of the previous step's
    /// clutch torque (explicit coupling), then this step's clutch torque from the slip.
    void CoupleEngine(CombustionEngine& engine, float net, float dt);
    /// Automatic clutch modes only: the shift sequence, the post-shift ramp and the automatic
    /// clutch, at pedal accelerator, [0, 1], and this step's mixture. False when the step ends
    /// here: a post-shift ramp in neutral with the pedal up leaves the clutch open.
    bool WorkClutch(CombustionEngine& engine, float accelerator, float mixture, float dt);
    /// Slips the clutch when the wheels would spin the engine past 1.25 x maxRpm, rpm, or drive it
    /// backwards.
    void ProtectFromOverSpeed(float maxRpm);

    /// Scaled ratios: [0] reverse (negative), [1] neutral (never used), [2..] forward gears.
    std::vector<float> gearRatios;
    int32_t forwardGears = 0;
    float transferRatio = 1.0f;
    float finalRatio = 0.0f;
    /// Clutch stiffness, N·m per rpm of slip.
    float clutchForce = 0.0f;
    /// s.
    float clutchTime = 0.0f;
    float shiftTime = 0.0f;
    float postShiftTime = 0.0f;

    /// Mean angular speed of the drive wheels, rpm: the wheel side of the clutch.
    float wheelRpm = 0.0f;
    /// -1 reverse, 0 neutral, 1..forwardGears.
    int32_t gear = 0;
    /// Clutch engagement, [0, 1].
    float clutch = 0.0f;
    /// Torque through the clutch on the wheel side, N·m.
    float clutchTorque = 0.0f;
    /// 0 automatic, 1 automatic clutch without gear choice, 2..4 manual clutch.
    int32_t gearboxMode = 0;
    /// 0 R, 1 N, 2 D, 3 D limited to 2nd, 4 first, 5 no selection.
    int32_t selector = 2;
    int32_t shifting = 0;
    int32_t postShift = 0;
    /// Gear change waiting in the current shift.
    int32_t pendingShift = 0;
    /// s.
    float shiftTimer = 0.0f;
    float postShiftTimer = 0.0f;
    int32_t gearRange = 0;
};

} // namespace NorvikEngine
