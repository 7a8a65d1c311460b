/*
 * Samples the player's controls once per frame and publishes them through the shared CarInputs
 * values. Pointer events only set flags on the on-screen buttons; Update reads those flags, or the
 * host axes off mobile, lets the input rules work on a local copy and writes the result back.
 * Steering and its target carry over from frame to frame, because the touch rules ease from the
 * previous value.
 */
#include "visuals/CarInputController.h"

#include "bridge/CarInputs.h"

#include "host/core/Application.h"
#include "host/core/Preferences.h"
#include "host/core/Time.h"
#include "host/devices/Input.h"
#include "host/scene/Scene.h"

namespace NorvikEngine::Visuals {

using Bridge::CarInputs;

void MobileInputButton::OnPointerDown(const Host::PointerEventData& e) {
    Host::Button::OnPointerDown(e);
    // A tap that goes down and up within one frame still leaves hasBeenClicked set, since the
    // release clears only isPressed.
    hasBeenClicked = isPressed = true;
}

void MobileInputButton::OnPointerUp(const Host::PointerEventData& e) {
    Host::Button::OnPointerUp(e);
    isPressed = false;
}

CarInputController* CarInputController::FindPlayerInput() {
    for (CarInputController* input : Host::SceneManager::FindObjectsOfType<CarInputController>(true))
        if (input->enabled())
            return input;
    return nullptr;
}

TouchButtons CarInputController::touchButtons() const {
    return {_throttleInput, _brakeInput, _steeringLeftInput, _steerinRightInput};
}

void CarInputController::AdoptTouchButtons(const TouchButtons& offered) {
    auto adopt = [](MobileInputButton*& slot, MobileInputButton* button) {
        if (slot == nullptr)
            slot = button;
    };
    adopt(_throttleInput, offered.throttle);
    adopt(_brakeInput, offered.brake);
    adopt(_steeringLeftInput, offered.steerLeft);
    adopt(_steerinRightInput, offered.steerRight);
}

void CarInputController::Start() {
    // Replaces the member's initial 1.0 with the stored sensitivity, or 0.5 when none is stored.
    settingsSteeringSens = Host::Preferences::GetFloat(kSensitivityKey, 0.5f);
}

void CarInputController::Update() {
    // Starts from the last published values, so touch steering continues where it stood.
    CarInputState state{CarInputs::Throttle, CarInputs::Brake, CarInputs::Steering, steeringTarget};
    if (Host::Application::isMobilePlatform()) {
        // An empty button slot counts as not held.
        auto held = [](const MobileInputButton* b) { return b != nullptr && b->isPressed; };
        ButtonsHeld buttons{held(_throttleInput), held(_brakeInput), held(_steeringLeftInput),
                            held(_steerinRightInput)};
        UpdateFromButtons(state, buttons, Host::Time::deltaTime(), SteerInputSpeed, settingsSteeringSens);
    } else {
        UpdateFromAxes(state, Host::Input::GetAxis("Vertical"), Host::Input::GetAxis("Horizontal"));
    }
    CarInputs::Throttle = state.Throttle;
    CarInputs::Brake = state.Brake;
    CarInputs::Steering = state.Steering;
    steeringTarget = state.steeringTarget;
}

} // namespace NorvikEngine::Visuals
