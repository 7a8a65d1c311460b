// TimeControl: the slow-motion button of a track. A press switches the world between normal speed
// and a tenth of it (the host's time scale and the engine's steps per frame change together) and
// highlights the button while slow motion is on.
#pragma once

#include "host/components/UI.h"
#include "host/core/Math.h"
#include "host/scene/Node.h"

namespace NorvikEngine::Bridge {
class FWorld;
}

namespace NorvikEngine::Shell {

class TimeControl : public Host::Behaviour, public Host::PointerHandler {
public:
    static constexpr float kSlowTimeScale = 0.1f;
    static constexpr float kNormalTimeScale = 1.0f;

    Host::Image* backgroundImage = nullptr;
    Host::Image* iconImage = nullptr;
    Host::Text* text = nullptr;
    Host::Color normalBackgroundColor = Host::Color::white();
    Host::Color normalIconColor = Host::Color::white();
    Host::Color normalTextColor = Host::Color::white();
    Host::Color activeBackgroundColor = Host::Color::white();
    Host::Color activeIconColor = Host::Color::white();
    Host::Color activeTextColor = Host::Color::white();
    bool isDown = false; ///< the pointer is held on the button
    Bridge::FWorld* world = nullptr;

    void SetVisualActive(bool active);
    /// Toggles slow motion and reports the state before the press.
    void UpdateState();

    void OnPointerDown(const Host::PointerEventData&) override;
    void OnPointerUp(const Host::PointerEventData&) override { isDown = false; }

protected:
    void Awake() override;
    /// Slow motion belongs to the track it was switched on in: leaving the track (to the garage)
    /// restores normal speed, or the next scene would run its host time at a tenth while its fresh
    /// engine runs at full speed and this button's successor shows normal.
    void OnDestroy() override;
};

} // namespace NorvikEngine::Shell
