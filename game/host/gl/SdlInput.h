// Feeds SDL2 events into the host's input layer: keys, mouse (pointer −1), touches (pointer =
// finger index, positions in window pixels), the scroll wheel and the first gamepad's left stick
// and d-pad.
#pragma once

#include "host/devices/Input.h"

#include <SDL2/SDL.h>

#include <map>

namespace NorvikEngine::Host::Gl {

class SdlInput {
public:
    SdlInput();
    SdlInput(const SdlInput&) = delete;
    SdlInput& operator=(const SdlInput&) = delete;
    ~SdlInput();

    // `windowWidth/Height` (screen coordinates) scale touch positions, which SDL gives as 0..1.
    void HandleEvent(const SDL_Event& event, int windowWidth, int windowHeight);

    static KeyCode TranslateKey(SDL_Keycode key);

private:
    void FeedStick();

    SDL_GameController* pad_ = nullptr;
    SDL_JoystickID padId_ = -1;
    std::map<SDL_FingerID, int> fingers_; // SDL finger -> pointer id (smallest free index)
    float stickX_ = 0.0f;
    float stickY_ = 0.0f;
    bool dpad_[4] = {false, false, false, false}; // left, right, down, up
};

} // namespace NorvikEngine::Host::Gl
