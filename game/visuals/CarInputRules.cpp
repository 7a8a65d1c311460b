/*
 * Turns one frame of buttons or axes into throttle, brake and steering, touching nothing but the
 * state passed in. The touch rules need the previous Steering in that state, so the caller must
 * keep it between frames; the axis rules overwrite it.
 */
#include "visuals/CarInputRules.h"

#include <algorithm>

namespace NorvikEngine::Visuals {

void UpdateFromButtons(CarInputState& state, const ButtonsHeld& held, float frameTime, float steerInputSpeed,
                       float sensitivity) {
    state.Throttle = held.throttle ? 1.0f : 0.0f;
    state.Brake = held.brake ? 1.0f : 0.0f;
    float a = state.Steering;
    float b = 0.0f;
    if (held.left) { // checked first: left wins over right
        b = -1.0f;
        if (a > 0.0f)
            a = state.Steering = 0.0f;
    } else if (held.right) {
        b = 1.0f;
        if (a < 0.0f)
            a = state.Steering = 0.0f;
    } else {
        state.Steering = 0.0f;
        state.steeringTarget = 0.0f;
        return;
    }
    state.steeringTarget = b;
    // At 0.02 s, speed 5 and sensitivity 0.5, k is 0.05: holding right from centre gives 0.05,
    // then 0.0975. The upper clamp keeps a long frame from overshooting the target.
    float k = std::clamp(frameTime * steerInputSpeed * sensitivity, 0.0f, 1.0f);
    state.Steering = a + (b - a) * k;
}

void UpdateFromAxes(CarInputState& state, float vertical, float horizontal) {
    if (vertical >= 0.0f) {
        state.Throttle = vertical;
        state.Brake = 0.0f;
    } else {
        state.Throttle = 0.0f;
        state.Brake = -vertical;
    }
    state.Steering = horizontal;
}

} // namespace NorvikEngine::Visuals
