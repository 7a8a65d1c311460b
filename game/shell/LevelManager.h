// The track's level manager: finds the player's car and hands its soft body to the camera, resets
// the car to the spawn point (R key or the on-screen control) and returns to the garage, sending
// the analytics of these paths once the host's online services are up.
#pragma once

#include "host/Math.h"
#include "host/Node.h"

#include <string>

namespace NorvikEngine::Bridge {
class FObject;
class SoftBodyComponent;
} // namespace NorvikEngine::Bridge

namespace NorvikEngine::Shell {

class LevelManager : public Host::Behaviour {
public:
    Bridge::FObject* playerObject = nullptr; ///< found when the scene starts if left empty
    Host::Vector3 SpawnPosition;             ///< where a reset puts the car, world, m
    std::string levelKey;                    ///< the track's name for analytics
    Bridge::SoftBodyComponent* softBody = nullptr;
    float startMapTime = 0.0f;    ///< host time of the scene start, s
    float lastRestartTime = 0.0f; ///< host time of the scene start or the last reset, s

    void Restart();
    void LoadGarage();

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
};

} // namespace NorvikEngine::Shell
