// The track's level manager: finds the player's car and hands its soft body to the camera, resets
// the car to the spawn point (R key or the on-screen control), puts every car of the track back
// (Shift+R or the on-screen control) and returns to the garage, sending the analytics of these
// paths once the host's online services are up. The spawn point is where
// the car stands (the root of its rest shape, tyres on the ground); a reset returns the car to
// that rest shape there, with the heading it was placed with.
#pragma once

#include "bridge/FrameOrder.h"

#include "host/core/Math.h"
#include "host/scene/Node.h"

#include <cstddef>
#include <string>

namespace NorvikEngine::Bridge {
class FObject;
class SoftBodyComponent;
} // namespace NorvikEngine::Bridge

namespace NorvikEngine::Shell {

class LevelManager : public Host::Behaviour {
public:
    /// A reset key pressed in a frame moves the car before that frame's physics job, as the
    /// on-screen reset (a pointer event, handled before any update) does (FrameOrder.h).
    LevelManager() { SetExecutionOrder(Bridge::FrameOrder::kGameLogic); }

    Bridge::FObject* playerObject = nullptr; ///< the player's car when left empty (see Awake)
    Host::Vector3 SpawnPosition;             ///< where a reset stands the car, world, m
    std::string levelKey;                    ///< the track's name for analytics
    Bridge::SoftBodyComponent* softBody = nullptr;
    float startMapTime = 0.0f;    ///< host time of the scene start, s
    float lastRestartTime = 0.0f; ///< host time of the scene start or the last reset, s

    void Restart();
    /// The player's car as Restart, and every other car (traffic, parked) back to the pose and the
    /// undented shape it was built with, its driver starting over.
    void ResetAll();
    void LoadGarage();

    /// Where node `node` of the car's rest shape lies when the car stands at `position` with the
    /// heading it was placed with in the scene, world, m.
    Host::Vector3 RestNodePosition(Host::Vector3 position, std::size_t node) const;

protected:
    void Awake() override;
    void Start() override;
    void Update() override;

private:
    /// The car's heading as placed: the engine's reset turns the body back to it.
    Host::Quaternion spawnRotation = Host::Quaternion::identity();
};

} // namespace NorvikEngine::Shell
