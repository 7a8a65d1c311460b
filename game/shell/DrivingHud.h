// The driving HUD: speed (km/h), engine speed (rpm) and gear as text, read from CarStatistics
// every frame, the four on-screen driving buttons (shown only on touch devices) and the camera's
// mode buttons and drag area.
//
// A track scene may author these widgets and reference them; whatever is left empty the HUD builds
// itself when it wakes, on a canvas below its own node: the three texts top left, throttle and
// brake bottom right, steer left and right bottom left (wired into the player's car input when its
// buttons are unset), the camera controls top right when the scene has no CameraUIControl, and
// top centre the track controls: slow motion (when the scene has no TimeControl), the damage view,
// reset, back to the garage and reset all, which go to the scene's LevelManager, and under them the
// instant replay's button when the game registers a "ReplayDirector" component (added beside the
// HUD, it wires the button itself); on the right the live telemetry overlay (hidden until asked
// for). Without them a player on a touch screen could neither reset the car nor ever leave the
// track.
#pragma once

#include "shell/MainMenuBindings.h"

#include "host/components/UI.h"
#include "host/scene/Node.h"

#include <cstdint>
#include <string>

namespace NorvikEngine::Shell {

class DrivingHud : public Host::Behaviour {
public:
    Host::Text* speedText = nullptr;
    Host::Text* rpmText = nullptr;
    Host::Text* gearText = nullptr;
    Host::Node* touchControls = nullptr;    ///< throttle, brake, left and right buttons
    Host::Button* resetButton = nullptr;    ///< puts the car back on the spawn point
    Host::Button* resetAllButton = nullptr; ///< puts every car of the track back
    Host::Button* garageButton = nullptr;   ///< leaves the track for the garage menu
    Host::Button* damageButton = nullptr;   ///< turns the camera to the car's dent and back
    /// Opens the instant replay; built (with the replay beside the HUD) only when the game has one.
    Host::Button* replayButton = nullptr;
    bool buildMissingWidgets = true;

    /// Body speed in m/s as whole km/h, at least three digits ("007").
    static std::string FormatSpeed(float metresPerSecond);
    static std::string FormatRpm(float rpm);
    /// "R" for reverse, "N" for neutral, else the forward gear's number.
    static std::string FormatGear(std::int32_t gear);

protected:
    void Awake() override;
    void Start() override;
    void Update() override;

private:
    void BuildWidgets();
    void BuildTrackControls();
    void OnReset();
    void OnResetAll();
    void OnGarage();
    void OnDamageView();

    ClickBindings _bindings;
};

} // namespace NorvikEngine::Shell
