// A diagnostics component for headless runs and demos: writes the input the game sees to the
// telemetry each frame ("horizontal", "vertical", "scroll", and "clicks", the clicks counted on
// the buttons it watches), so a scripted run shows its input reaching the scene.
#pragma once

#include "host/components/UI.h"

#include <vector>

namespace NorvikEngine::Host {

class InputProbe : public Behaviour {
public:
    std::vector<Button*> buttons; ///< watched buttons (authored references)
    int clicks = 0;

protected:
    void Start() override;
    void Update() override;
};

} // namespace NorvikEngine::Host
