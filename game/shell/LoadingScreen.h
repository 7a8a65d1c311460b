// The short loading overlay of a track scene: its bar fills in 2 s of game time and the overlay
// hides itself after 2 s.
#pragma once

#include "host/Node.h"
#include "host/UI.h"

namespace NorvikEngine::Shell {

class LoadingScreen : public Host::Behaviour {
public:
    static constexpr float kDuration = 2.0f; ///< s

    Host::Image* progressBar = nullptr; ///< a filled image
    float timer = 0.0f;                 ///< s since the overlay started

    void Deactivate();

protected:
    void Start() override;
    void Update() override;
};

} // namespace NorvikEngine::Shell
