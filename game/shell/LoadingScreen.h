// The short loading overlay of a track scene: its bar fills in 2 s of game time and the overlay
// hides itself after 2 s. A scene that authors no bar gets a built one: an opaque full-screen
// panel on its own canvas above the HUD, a "Loading" title and the bar. When parts of the level
// could not be loaded the overlay lists why and stays until the player presses "Continue".
#pragma once

#include "host/components/UI.h"
#include "host/scene/Node.h"

namespace NorvikEngine::Shell {

class LoadingScreen : public Host::Behaviour {
public:
    static constexpr float kDuration = 2.0f; ///< s

    Host::Image* progressBar = nullptr; ///< a filled image
    float timer = 0.0f;                 ///< s since the overlay started
    bool buildMissingWidgets = true;
    Host::Text* errorText = nullptr;        ///< built when the level reports load errors
    Host::Button* continueButton = nullptr; ///< closes an overlay that shows errors

    void Deactivate();

protected:
    void Awake() override;
    void Start() override;
    void Update() override;

private:
    void BuildOverlay();
    void ShowLoadErrors();
};

} // namespace NorvikEngine::Shell
