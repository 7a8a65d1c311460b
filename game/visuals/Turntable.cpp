/*
 * Each frame multiplies a small turn onto the local rotation: 0.2 degrees at 12 deg/s and 60
 * frames per second.
 */
#include "visuals/Turntable.h"

#include "host/core/Time.h"

namespace NorvikEngine::Visuals {

void Turntable::Update() {
    const Host::Quaternion turn =
        Host::Quaternion::AngleAxis(degreesPerSecond * Host::Time::unscaledDeltaTime(), Host::Vector3::up());
    node().SetLocalRotation(turn * node().localRotation());
}

} // namespace NorvikEngine::Visuals
