/*
 * TrafficRoute wakes cars and hands each its route; from then on a TrafficDriver refills its own
 * controls every frame, which the body reads through a pointer. Update gathers a DriverView,
 * measures the gap ahead, advances the blocked and passing state, then picks an aim point and a
 * speed for Drive to turn into pedals and steering. CarPaint is independent of both and recolours
 * once, on waking.
 */
#include "visuals/TrafficDriver.h"

#include "bridge/DrivetrainComponents.h"
#include "bridge/SoftBodyComponent.h"

#include "host/components/Rendering.h"
#include "host/core/Preferences.h"
#include "host/core/Time.h"
#include "host/scene/Scene.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

namespace NorvikEngine::Visuals {

using Host::Vector2;
using Host::Vector3;

namespace {

Vector2 Ground(Vector3 v) {
    return {v.x, v.z};
}

/// The nose's direction from the skeleton's axis nodes (centre to front), however the body frame is
/// turned.
Vector3 Nose(const Bridge::SoftBodyComponent& body) {
    const auto& p = body.NodePositions();
    const auto centre = static_cast<std::size_t>(body.Axis().Center),
               front = static_cast<std::size_t>(body.Axis().Z);
    // Axis indices outside the node list, as when it is empty, fall back to the body's own
    // forward.
    if (centre >= p.size() || front >= p.size())
        return body.Forward();
    return (p[front] - p[centre]).normalized();
}

constexpr float kLaneHalfWidth = 2.5f; ///< m either side of the nose line that counts as the lane

} // namespace

int TrafficRoute::StoredCount() {
    return std::clamp(Host::Preferences::GetInt(kCountKey, kDefaultCount), 0, kMaxCars);
}

void TrafficRoute::Awake() {
    const auto count = static_cast<std::size_t>(StoredCount());
    // The count limits slots, not cars: with a count of 4 and one empty slot among the first four,
    // three cars wake.
    for (std::size_t i = 0; i < cars.size() && i < count; ++i)
        if (cars[i]) {
            // Set before activation, so the car already has its route when it starts running.
            cars[i]->route = this;
            cars[i]->node().SetActive(true);
        }
}

void TrafficDriver::Awake() {
    body = node().GetComponent<Bridge::SoftBodyComponent>();
    engine = node().GetComponent<Bridge::EngineComponent>();
    // The body now points into this component, so OnDestroy has to take the pointer back.
    if (body)
        body->ownControls = &controls;
    // Converted to m/s once, here; later changes to cruiseSpeed do not reach the tuning.
    tuning.cruiseSpeed = cruiseSpeed / 3.6f;
    controls.Brake = kHoldingBrake;
}

void TrafficDriver::OnDestroy() {
    if (body && body->ownControls == &controls)
        body->ownControls = nullptr;
}

void TrafficDriver::Restart() {
    controls = {};
    controls.Brake = kHoldingBrake;
    nearest = 0;
    blockedFor = 0.0f;
    passingLeft = 0.0f;
}

// Splits the offset to each other body into a part along the nose and a part across it. Facing (0,
// 1), a car at offset (2, 20) is 20 m along and 2 m across, so it counts; at (3, 20) it is outside
// the lane. An empty lane gives 1e9.
float TrafficDriver::GapAhead() const {
    const Vector2 here = Ground(body->Center());
    Vector2 ahead = Ground(Nose(*body));
    const float length = ahead.magnitude();
    // A nose pointing straight up or down has no ground direction to divide by.
    if (length < 1e-6f)
        return 1e9f;
    ahead = ahead / length;
    float gap = 1e9f;
    for (const auto* other : Host::SceneManager::FindObjectsOfType<Bridge::SoftBodyComponent>()) {
        if (other == body)
            continue;
        const Vector2 d = Ground(other->Center()) - here;
        const float along = d.x * ahead.x + d.y * ahead.y;
        const float across = std::fabs(d.x * ahead.y - d.y * ahead.x);
        if (along > 0.0f && across < kLaneHalfWidth)
            gap = std::min(gap, along);
    }
    return gap;
}

void TrafficDriver::Update() {
    if (!body)
        return;
    DriverView view;
    view.position = Ground(body->Center());
    const Vector3 nose = Nose(*body);
    view.forward = Ground(nose);
    view.forwardSpeed = Vector3::Dot(body->GetVelocity(), nose);
    view.gear = engine ? engine->GetGearIndex() : 1;
    // A desired speed of 0 makes Drive hold the car before it looks at the aim, so the car's own
    // position will do.
    if (!route || route->points.size() < 2 || tuning.cruiseSpeed <= 0.0f) {
        controls = Drive(tuning, view, view.position, 0.0f);
        return;
    }
    view.gapAhead = GapAhead();
    const float dt = Host::Time::deltaTime();
    if (passingLeft > 0.0f) {
        // Only forward travel uses up the pass; rolling back does not lengthen it.
        passingLeft -= std::max(view.forwardSpeed, 0.0f) * dt;
        view.gapAhead = 1e9f; // the car being passed is beside the new line, not on it
    } else if (view.gapAhead < tuning.clearGap && view.forwardSpeed < 2.0f) {
        // Counts only while slower than 2 m/s with a car inside clearGap; one frame outside those
        // conditions resets the wait.
        blockedFor += dt;
        if (blockedFor > tuning.passWait) {
            passingLeft = tuning.passDistance;
            blockedFor = 0.0f;
        }
    } else {
        blockedFor = 0.0f;
    }
    nearest = NearestPoint(route->points, view.position, nearest);
    // With the default tuning, 10 m/s looks 9 + 0.7 * 10 = 16 m ahead; reversing keeps the 9 m
    // minimum.
    const float reach = tuning.lookAhead + tuning.lookAheadTime * std::max(view.forwardSpeed, 0.0f);
    const Vector2 aim = passingLeft > 0.0f ? PointBeside(route->points, nearest, reach, tuning.passOffset)
                                           : PointAlong(route->points, nearest, reach);
    const float error = HeadingError(view.forward, aim - view.position);
    float desired = DesiredSpeed(tuning, error, view.gapAhead);
    if (passingLeft > 0.0f)
        desired = std::min(desired, 0.5f * tuning.cruiseSpeed);
    controls = Drive(tuning, view, aim, desired);
}

void CarPaint::Awake() {
    // Every body part painted with the car's own paint gets a copy of it in this colour.
    const std::string suffix = "_paint";
    for (auto* renderer : node().GetComponentsInChildren<Host::MeshRenderer>(true))
        for (auto& material : renderer->sharedMaterials) {
            if (!material)
                continue;
            const std::string& name = material->name();
            // The length test comes first because the subtraction below would wrap for a name
            // shorter than the suffix.
            if (name.size() < suffix.size() ||
                name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
                continue;
            // Copied because the material is shared: recolouring it in place would repaint every
            // other renderer that uses it.
            auto repainted = std::make_shared<Host::Material>(*material);
            repainted->color = color;
            material = std::move(repainted);
        }
}

} // namespace NorvikEngine::Visuals
