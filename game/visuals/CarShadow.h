// CarShadow: a soft contact shadow that grounds the car. Its node carries a flat disc mesh with a
// transparent material; every frame the disc is laid on the terrain under the body's middle,
// turned with the car's heading and tilted with the slope, and fades out as the body leaves the
// ground. It reads the terrain's height map rather than casting a ray through the engine, so it
// never waits for the running physics job. Without a soft body (the showroom) it stays put.
#pragma once

#include "bridge/SoftBodyComponent.h"

#include "host/components/Rendering.h"
#include "host/scene/Node.h"

#include <memory>

namespace NorvikEngine::Visuals {

class CarShadow : public Host::Behaviour {
public:
    static constexpr float kBodyMiddle = 0.7f; ///< body middle above the body frame's origin, m
    static constexpr float kFadeHeight =
        3.0f; ///< height of the body middle above its rest at which the shadow is gone, m
    static constexpr float kLift = 0.02f; ///< above the ground, against depth fighting, m

    Bridge::SoftBodyComponent* softBody = nullptr;

    /// Lays the shadow under a body whose frame is `origin`; `opacity` is the material's alpha.
    void Place(const Host::Node& origin);
    float opacity() const { return _material ? _material->color.a : 1.0f; }

protected:
    void Start() override;
    void LateUpdate() override;

private:
    std::shared_ptr<Host::Material> _material; ///< private copy, so each car fades on its own
    Host::Vector3 _heading = Host::Vector3::forward();
};

} // namespace NorvikEngine::Visuals
