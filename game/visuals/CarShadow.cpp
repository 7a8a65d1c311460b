#include "visuals/CarShadow.h"

#include <algorithm>

namespace NorvikEngine::Visuals {
namespace {

using Host::Vector3;

/// Ground height (m) at world (x, z): the active terrain, or the plane y = 0 without one.
float GroundAt(float x, float z) {
    const Host::Terrain* terrain = Host::Terrain::activeTerrain();
    if (terrain == nullptr || !terrain->terrainData)
        return 0.0f;
    const Vector3 corner = terrain->node().position();
    return corner.y + terrain->terrainData->SampleHeight(x - corner.x, z - corner.z);
}

} // namespace

void CarShadow::Start() {
    if (softBody == nullptr)
        softBody = node().GetComponentInParent<Bridge::SoftBodyComponent>();
    if (auto* renderer = node().GetComponent<Host::MeshRenderer>();
        renderer != nullptr && !renderer->sharedMaterials.empty() && renderer->sharedMaterials[0]) {
        _material = std::make_shared<Host::Material>(*renderer->sharedMaterials[0]);
        renderer->sharedMaterials[0] = _material;
    }
}

void CarShadow::LateUpdate() {
    if (softBody != nullptr && softBody->OriginPoint() != nullptr)
        Place(*softBody->OriginPoint());
}

void CarShadow::Place(const Host::Node& origin) {
    // The body's middle, whichever way up the car lies: on its roof the frame's origin is up high.
    const Vector3 middle = origin.position() + origin.up() * kBodyMiddle;
    const float ground = GroundAt(middle.x, middle.z);
    constexpr float d = 0.5f;
    const Vector3 normal = Vector3(GroundAt(middle.x - d, middle.z) - GroundAt(middle.x + d, middle.z), 2 * d,
                                   GroundAt(middle.x, middle.z - d) - GroundAt(middle.x, middle.z + d))
                               .normalized();
    // The car's heading laid into the ground; nose straight up or down keeps the last one.
    Vector3 forward = origin.forward();
    if (std::fabs(Vector3::Dot(forward, Vector3::up())) > 0.95f)
        forward = origin.up() * (Vector3::Dot(forward, Vector3::up()) > 0 ? -1.0f : 1.0f);
    Vector3 along = forward - normal * Vector3::Dot(forward, normal);
    if (along.magnitude() > 1e-3f)
        _heading = along.normalized();
    node().SetPositionAndRotation(Vector3(middle.x, ground, middle.z) + normal * kLift,
                                  Host::Quaternion::LookRotation(_heading, normal));
    if (_material)
        _material->color.a = std::clamp(1.0f - (middle.y - ground - kBodyMiddle) / kFadeHeight, 0.0f, 1.0f);
}

} // namespace NorvikEngine::Visuals
