// The combustion engine of a car: its torque curve, friction and pumping loss, the starter, the
// idle governor and priming, and the engine speed that their torque turns through the engine's
// inertia. It also keeps the mixture and brake pedal of recent steps, from which the driver model
// reads how hard the car is driven.
//
// Depends on: math (spline), vehicle/FixedHistory.
#pragma once

#include <cstdint>
#include <vector>

#include "math/Spline.h"
#include "norvik/norvik_records_vehicle.h"
#include "vehicle/FixedHistory.h"

namespace NorvikEngine {

/// How the recent steps were driven, read from the mixture and brake histories.
enum class DrivingStyle {
    Steady, ///< neither hard nor gentle: the driver model keeps its estimate
    Hard,   ///< a recent or overall mean of mixture or brake above 0.8
    Gentle, ///< this step and every mean of both histories below 0.5
};

class CombustionEngine {
public:
    /// Creation defaults and clamps of the engine's part of the record. Copies the torque points.
    explicit CombustionEngine(const d_engine_data& record);

    /// Torque factor at engine speed x, rpm (dimensionless; 0 for an empty table).
    float GetTorque(float x) const;
    /// Full-throttle torque at x rpm, N·m.
    float getEnginePower(float x) const { return GetTorque(x) * baseTorque; }
    float getIdleMixture() const { return rpm <= idleRpm ? 0.1f : 0.0f; }
    float getPrimeMixture() const;
    float GetCrankFactor() const;
    float GetAccToHoldRPM() const;
    void SetAcceleration(float a) { throttle = a; }
    float GetAcceleration() const { return throttle; }
    void SetEngineRpm(float r) { rpm = r; }
    void SetEnginePriming(bool b) { priming = b; }
    void SetHydroPumpWork(float w) { pumpWork = w; }
    void SetStarter(bool b) { starter = b ? 1 : 0; }
    void ToggleStarterContact() { contact = !contact; }
    void StopEngine() { running = false; }
    void UpdateEngineAudio() {}

    /// This step's fuel mixture, [0, 1]: the throttle, but at least the idle governor's share (and
    /// the priming mixture while priming).
    float Mixture() const;
    /// This step's net torque on the crankshaft, N·m: friction and pumping loss, combustion of
    /// mixture below the rev limiter, and the starter. dt in s.
    float NetTorque(float mixture, float dt) const;
    /// Records this step's mixture and brake pedal and reads the driving style from the means of
    /// the newest 50 and of all entries (at most 200 are kept after the call).
    DrivingStyle UpdateHistories(float mixture, float brakePedal);

    spline torqueCurve;
    /// Peak torque, N·m.
    float baseTorque = 0.0f;
    /// rpm.
    float maxRpm = 0.0f;
    float minRpm = 0.0f;
    float idleRpm = 0.0f;
    float stallRpm = 0.0f;
    /// Engine inertia (rpm gained per N·m·s).
    float inertia = 0.0f;
    /// Engine friction at full speed, N·m (negative).
    float frictionTorque = 0.0f;
    /// maxRpm - minRpm, rpm.
    float rpmBand = 0.0f;

    /// Engine speed, rpm.
    float rpm = 0.0f;
    /// Throttle after shift modulation, [0, 1].
    float throttle = 0.0f;
    bool contact = true;
    bool running = false;
    int32_t starter = 0;
    bool priming = false;
    /// Hydraulic load, 0 unless set.
    float pumpWork = 0.0f;
    /// Effective mixture and brake pedal of recent steps, newest first (at most 200 after a step).
    FixedHistory<201, 50> mixtureHistory;
    FixedHistory<201, 50> brakeHistory;

private:
    /// Torque points as given, for the lookup's end points.
    std::vector<float> curveRpm;
    std::vector<float> curveFactor;
};

} // namespace NorvikEngine
