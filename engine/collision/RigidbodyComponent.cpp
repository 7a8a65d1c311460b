/*
 * Moves a sphere's centre down in fixed time steps and hands the result to the game through two
 * raw pointers. Set-up checks the record, reads the initial centre from the position buffer and
 * keeps both pointers, so the buffers must stay valid as long as the body is written back. Steps
 * change only the body's own state; the game sees it when BridgeWrite copies it out.
 */
#include "collision/RigidbodyComponent.h"

#include <stdexcept>

#include "app/Constants.h"
#include "app/Initializer.h"
#include "app/Object.h"

namespace NorvikEngine {

float SphereShape::CalculateInertia() {
    const double r = static_cast<double>(radius);
    return static_cast<float>(0.4 * static_cast<double>(mass) * r * r);
}

void RigidbodyComponent::PhysicsUpdate() {
    // 9.8 m/s² over one 0.0005 s step. Semi-implicit: the new speed moves the centre.
    verticalSpeed -= 0.0049f;
    // The speed change above has the step length baked in, so changing PHYSICS_STEP alone would
    // alter the effective gravity.
    position.y += verticalSpeed * PHYSICS_STEP;
    elapsedTime += PHYSICS_STEP;
}

void RigidbodyComponent::BridgeWrite() {
    *positionOut = position;
    *timeOut = elapsedTime;
}

void RigidbodyComponent::ApplyForce(const float3& f, const float3& point) {
    force += f;
    leverProduct = (point - position) * f;
}

void init_RigidbodyComponent(std::shared_ptr<Object>& object, const d_regidbody_data& record) {
    if (record.position_io == nullptr) {
        throw std::runtime_error("Rigid sphere: null position buffer");
    }
    if (record.time_out == nullptr) {
        throw std::runtime_error("Rigid sphere: null time buffer");
    }
    auto body = std::make_shared<RigidbodyComponent>();
    body->mass = record.mass;
    body->positionOut = record.position_io;
    body->timeOut = record.time_out;
    // The same buffer is input here and output later: BridgeWrite overwrites this initial centre.
    body->position = *record.position_io;
    body->frictionMultiplier = 1.0f;
    body->shape = std::make_unique<SphereShape>(record.mass, body->position, record.radius);
    object->AddComponent(body);
}

namespace {

void InitFromRecord(std::shared_ptr<Object>& object, void* record) {
    if (record == nullptr) {
        throw std::runtime_error("Rigid sphere: null set-up record");
    }
    init_RigidbodyComponent(object, *static_cast<const d_regidbody_data*>(record));
}

} // namespace

NORVIK_REGISTER_COMPONENT(TypeId::Rigidbody, InitFromRecord);

} // namespace NorvikEngine
