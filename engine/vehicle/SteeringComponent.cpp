/*
 * Steers by lengthening one soft-body edge and shortening another. Construction checks both edge
 * indices; Start then takes pointers into the body's edge rows and records the starting lengths.
 * Each physics step moves the steering value by the latest input and rewrites both lengths from
 * those records. Start must come before any step that steers, because the step writes through its
 * pointers.
 */
#include "vehicle/SteeringComponent.h"

#include <cmath>
#include <stdexcept>
#include <string>

#include "app/Constants.h"
#include "app/Initializer.h"
#include "app/Object.h"
#include "softbody/SoftBodyComponent.h"
#include "vehicle/EngineComponent.h"
#include "vehicle/VehicleLookup.h"
#include "vehicle/VehicleMath.h"

namespace NorvikEngine {
namespace {

void CheckEdge(const SoftBodyComponent& body, int32_t index, const char* field) {
    const auto count = static_cast<int64_t>(body.edges.size());
    if (index < 0 || index >= count) {
        throw std::runtime_error(std::string("Steering: ") + field + " " + std::to_string(index) +
                                 " is out of range (soft body has " + std::to_string(count) + " edges)");
    }
}

void init_SteeringComponent(std::shared_ptr<Object>& object, void* data) {
    const auto& record = *static_cast<const d_steering_data*>(data);
    SoftBodyComponent* body = FindSoftBody(*object);
    if (!body) {
        throw std::runtime_error("Steering: object " + std::to_string(object->id) +
                                 " has no soft body (its record must precede the steering's)");
    }
    object->AddComponent(std::make_shared<SteeringComponent>(record, *body));
}

} // namespace

NORVIK_REGISTER_COMPONENT(TypeId::Steering, init_SteeringComponent);

SteeringComponent::SteeringComponent(const d_steering_data& record, SoftBodyComponent& body)
    : leftEdgeIndex(record.left_edge), rightEdgeIndex(record.right_edge), steerRange(record.steer_range),
      steerSpeed(record.steer_speed), steerReturnSpeed(record.steer_return_speed),
      steeringIn(record.steering_in), softBody(&body) {
    CheckEdge(body, leftEdgeIndex, "left_edge");
    CheckEdge(body, rightEdgeIndex, "right_edge");
}

void SteeringComponent::Start() {
    // The edge rows are never reallocated after construction, so these pointers stay valid.
    leftEdge = &softBody->edgeRows.rest_length[static_cast<size_t>(leftEdgeIndex)];
    rightEdge = &softBody->edgeRows.rest_length[static_cast<size_t>(rightEdgeIndex)];
    // Later lengths are computed from these copies, not from the current ones, so repeated steps
    // cannot build up drift.
    restL = *leftEdge;
    restR = *rightEdge;
    engine = GetComponent<EngineComponent>().get();
}

void SteeringComponent::BridgeRead() {
    if (steeringIn) {
        steerInput = *steeringIn;
    }
}

void SteeringComponent::PhysicsUpdate() {
    float s = steeringValue;
    const float input = steerInput;
    if (s == 0.0f && input == 0.0f) {
        return; // centred and no input: leave the edges (and any plastic set) alone
    }
    if (input != 0.0f) {
        // Quick at a standstill (3x), slower at speed (towards 1.2x), so the car stays stable.
        const float wheelSpeed = engine ? engine->wheelSpeed : 0.0f;
        // At 0 m/s this gives 30 / 10 = 3, at 20 m/s 30 / 20 = 1.5, and from 30 m/s on it stays at
        // 1.2.
        const float factor = std::fmax(30.0f / (std::fabs(wheelSpeed * 0.5f) + 10.0f), 1.2f);
        // The value moves in whole steps and is not stopped at the input, so on arrival it hovers
        // about it.
        s = s + (s <= input ? PHYSICS_STEP : -PHYSICS_STEP) * factor * steerSpeed;
    } else if (s > 0.0005f) {
        s = s - PHYSICS_STEP * steerReturnSpeed;
    } else if (s < -0.0005f) {
        s = s + PHYSICS_STEP * steerReturnSpeed;
    } else {
        // An exact zero lets the next step return early; this step still writes the recorded
        // lengths back, with k = 0.
        s = 0.0f;
    }
    steeringValue = s;
    // With steerRange 0.2, s = 0.25 gives k = 0.05: the left edge becomes 5% longer and the right
    // 5% shorter. Beyond s = 0.5, k stays at 0.1.
    const float k = ClampValue(2.0f * s, -1.0f, 1.0f) * 0.5f * steerRange;
    // Computed in double and rounded once, so each length is the correctly rounded product.
    *leftEdge = static_cast<float>((1.0 + static_cast<double>(k)) * static_cast<double>(restL));
    *rightEdge = static_cast<float>((1.0 - static_cast<double>(k)) * static_cast<double>(restR));
}

void SteeringComponent::Reset() {
    steerInput = 0.0f;
    steeringValue = 0.0f;
}

} // namespace NorvikEngine
