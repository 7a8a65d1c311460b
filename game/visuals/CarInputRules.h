// The car's input rules, apart from where the input comes from: four held buttons on a touch
// device, or the two host axes elsewhere, turned into the three values of CarInputs.
#pragma once

namespace NorvikEngine::Visuals {

struct CarInputState {
    float Throttle = 0.0f;       ///< [0, 1]
    float Brake = 0.0f;          ///< [0, 1]
    float Steering = 0.0f;       ///< [-1, 1], negative = left
    float steeringTarget = 0.0f; ///< -1, 0 or 1
};

struct ButtonsHeld {
    bool throttle = false, brake = false, left = false, right = false;
};

/// One frame of touch input. Steering eases towards the held side at
/// k = clamp(frameTime · steerInputSpeed · sensitivity, 0, 1) of the remaining distance per frame;
/// changing sides snaps to 0 first, and releasing both sides centres at once (the steering
/// component then returns the wheels at its own rate).
void UpdateFromButtons(CarInputState& state, const ButtonsHeld& held, float frameTime, float steerInputSpeed,
                       float sensitivity);

/// One frame of axis input: vertical >= 0 is throttle, below 0 brake; horizontal is steering.
void UpdateFromAxes(CarInputState& state, float vertical, float horizontal);

} // namespace NorvikEngine::Visuals
