// Turntable: turns its node slowly about the vertical, so the showroom shows every side of the car.
// It runs on unscaled time, so a slow-motion setting left over from a track does not stop it.
#pragma once

#include "host/scene/Node.h"

namespace NorvikEngine::Visuals {

class Turntable : public Host::Behaviour {
public:
    float degreesPerSecond = 12.0f; ///< deg/s about the vertical

protected:
    void Update() override;
};

} // namespace NorvikEngine::Visuals
