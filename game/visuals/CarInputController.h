// CarInputController: turns the player's controls into CarInputs once per frame: four on-screen
// buttons on a touch device, the "Vertical" and "Horizontal" axes elsewhere. MobileInputButton is
// the on-screen button that remembers whether a finger holds it.
#pragma once

#include "visuals/CarInputRules.h"

#include "bridge/FrameOrder.h"

#include "host/components/UI.h"

namespace NorvikEngine::Visuals {

class MobileInputButton : public Host::Button {
public:
    bool isPressed = false;      ///< held now
    bool hasBeenClicked = false; ///< went down during the current frame

    void OnPointerDown(const Host::PointerEventData& e) override;
    void OnPointerUp(const Host::PointerEventData& e) override;

protected:
    void OnEndOfFrame() override { hasBeenClicked = false; }
};

/// The four on-screen buttons that drive a car on a touch device; any may be empty.
struct TouchButtons {
    MobileInputButton* throttle = nullptr;
    MobileInputButton* brake = nullptr;
    MobileInputButton* steerLeft = nullptr;
    MobileInputButton* steerRight = nullptr;
};

class CarInputController : public Host::Behaviour {
public:
    /// Before the world driver's frame, which hands CarInputs to the engine (FrameOrder.h).
    CarInputController() { SetExecutionOrder(Bridge::FrameOrder::kInput); }

    static constexpr const char* kSensitivityKey = "STEERING_SENS_VALUE";

    float SteerInputSpeed = 5.0f; ///< 1/s before the sensitivity
    // The buttons it reads, authored in the scene; other components go through the methods below.
    MobileInputButton* _throttleInput = nullptr;
    MobileInputButton* _brakeInput = nullptr;
    MobileInputButton* _steeringLeftInput = nullptr;
    MobileInputButton* _steerinRightInput = nullptr;
    float steeringTarget = 0.0f;       ///< -1, 0 or 1
    float settingsSteeringSens = 1.0f; ///< the stored preference once the scene starts

    /// The player's car input: the first enabled one in the loaded scenes, on an active node or
    /// not. Cars the game drives (traffic, parked) have theirs switched off, so a car of theirs
    /// placed before the player's in the scene is passed over. Null when there is none.
    static CarInputController* FindPlayerInput();

    /// The buttons it reads now.
    TouchButtons touchButtons() const;
    /// Takes the offered buttons for the slots the scene left empty; authored ones stay.
    void AdoptTouchButtons(const TouchButtons& offered);

protected:
    void Start() override;
    void Update() override;
};

} // namespace NorvikEngine::Visuals
