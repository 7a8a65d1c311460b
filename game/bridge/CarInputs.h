// Static holders shared by the input controller, the drivetrain adapters, the gauges, the camera
// and the audio: the player's three inputs and the car's headline figures.
#pragma once

#include <cstdint>

namespace NorvikEngine::Bridge {

struct CarInputs {
    static inline float Throttle = 0.0f; ///< pedal, [0, 1]
    static inline float Brake = 0.0f;    ///< pedal, [0, 1]
    static inline float Steering = 0.0f; ///< steering input, [-1, 1], negative = left
};

/// The inputs of a car that a game-side driver steers instead of the player; a car with its own
/// controls reads them and leaves CarInputs and CarStatistics to the player's car.
struct CarControls {
    float Throttle = 0.0f; ///< [0, 1]
    float Brake = 0.0f;    ///< [0, 1]
    float Steering = 0.0f; ///< [-1, 1], negative = left
};

struct CarStatistics {
    static inline float RPM = 0.0f;             ///< engine speed, rpm
    static inline float Speed = 0.0f;           ///< body speed, m/s
    static inline std::int32_t CurrentGear = 0; ///< -1 reverse, 0 neutral, 1.. forward
};

} // namespace NorvikEngine::Bridge
