// CarProbe: one car's state read from its game-side adapters (soft body, engine, steering, wheels,
// differentials, stability control) as the engine last published it, turned into a CarSample.
// Driving tests, the per-frame telemetry and soak checks all measure a car through it.
#pragma once

#include "telemetry/CarState.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace NorvikEngine::Bridge {
class FObject;
class SoftBodyComponent;
class EngineComponent;
class SteeringComponent;
class ESCComponent;
class WheelComponent;
} // namespace NorvikEngine::Bridge

namespace NorvikEngine::Telemetry {

class CarProbe {
public:
    /// The car on `object`: its soft body and its engine are required; wheels, steering and the
    /// stability control are read when present. Null when the object is not a car.
    static std::unique_ptr<CarProbe> Find(const Bridge::FObject& object);
    /// The car whose soft body this is (the soft body's object gives the other adapters).
    static std::unique_ptr<CarProbe> Find(const Bridge::SoftBodyComponent& body);

    /// This frame's published values (valid until the next frame).
    CarReadings Read();
    /// Reads and measures; `simulatedDt` is the simulated time since the last sample, s (use
    /// SimulatedFrameTime()), 0 for none. After a reset of the car its figures start over (the
    /// dent reads afresh once the restored body has held its shape for the tracker's frames).
    CarSample Sample(float simulatedDt);
    /// The same into `sample`, reusing its storage.
    void Sample(float simulatedDt, CarSample& sample);
    /// Simulated time of the engine's last frame, s: its whole number of 0.0005 s steps at the time
    /// scale the game last set.
    static float SimulatedFrameTime(float timeScale);

    const Bridge::SoftBodyComponent& body() const { return *body_; }
    CarStateTracker& tracker() { return tracker_; }

private:
    CarProbe() = default;
    void ForgetBodyBeforeRestore();

    const Bridge::FObject* object_ = nullptr;
    std::uint32_t restores_ = 0; ///< the object's restore count the tracker's history belongs to
    const Bridge::SoftBodyComponent* body_ = nullptr;
    const Bridge::EngineComponent* engine_ = nullptr;
    const Bridge::SteeringComponent* steering_ = nullptr;
    const Bridge::ESCComponent* esc_ = nullptr;
    std::vector<const Bridge::WheelComponent*> wheels_;
    std::vector<WheelReadings> wheelReadings_;
    CarStateTracker tracker_;
};

} // namespace NorvikEngine::Telemetry
