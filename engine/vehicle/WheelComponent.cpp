#include "vehicle/WheelComponent.h"

#include <cmath>
#include <stdexcept>
#include <string>

#include "app/Constants.h"
#include "app/Initializer.h"
#include "app/Object.h"
#include "softbody/SoftBodyComponent.h"
#include "vehicle/SteeringComponent.h"
#include "vehicle/VehicleLookup.h"

namespace NorvikEngine {
namespace {

// Per-axis limits on a tread node. They keep one bad step (a tread node jammed into scenery, a
// huge brake torque against a tiny radius) from launching the node; in normal driving neither is
// ever reached.
constexpr float TREAD_FORCE_LIMIT = 5000.0f;    // N per axis
constexpr float TREAD_VELOCITY_LIMIT = 1000.0f; // m/s per axis

node_cl* NodeAt(SoftBodyComponent& body, int32_t index, int32_t wheelId, const char* field) {
    const auto count = static_cast<int64_t>(body.nodes.size());
    if (index < 0 || index >= count) {
        throw std::runtime_error("Wheel " + std::to_string(wheelId) + ": " + field + " " +
                                 std::to_string(index) + " is out of range (soft body has " +
                                 std::to_string(count) + " nodes)");
    }
    return &body.nodes[static_cast<size_t>(index)];
}

void init_WheelComponent(std::shared_ptr<Object>& object, void* data) {
    const auto& record = *static_cast<const d_wheel_comp_data*>(data);
    SoftBodyComponent* body = FindSoftBody(*object);
    if (!body) {
        throw std::runtime_error("Wheel " + std::to_string(record.component_id) + ": object " +
                                 std::to_string(object->id) +
                                 " has no soft body (its record must precede the wheel's)");
    }
    object->AddComponent(std::make_shared<WheelComponent>(record, *body));
}

} // namespace

NORVIK_REGISTER_COMPONENT(TypeId::Wheel, init_WheelComponent);

WheelComponent::WheelComponent(const d_wheel_comp_data& record, SoftBodyComponent& softBody)
    : id(record.component_id), brakeType(record.brake_type), mass(record.mass), radius(record.radius),
      wheelSide(record.wheel_side), brakeForce(record.brake_force), handBrakeForce(record.hand_brake_force),
      torqueOut(record.torque_out), speedOut(record.speed_out), slipOut(record.slip_out),
      forceOut(record.force_out), hitPointOut(record.hit_point_out) {
    reactionNodeA = NodeAt(softBody, record.reaction_node_a, id, "reaction_node_a");
    reactionNodeB = NodeAt(softBody, record.reaction_node_b, id, "reaction_node_b");
    hubNodeA = NodeAt(softBody, record.hub_node_a, id, "hub_node_a");
    hubNodeB = NodeAt(softBody, record.hub_node_b, id, "hub_node_b");
    if (record.tread_count < 0) {
        throw std::runtime_error("Wheel " + std::to_string(id) + ": tread_count " +
                                 std::to_string(record.tread_count) + " is negative");
    }
    if (record.tread_count > 0 && !record.tread_nodes) {
        throw std::runtime_error("Wheel " + std::to_string(id) + ": tread_nodes is null");
    }
    treadNodes.reserve(static_cast<size_t>(record.tread_count));
    for (int32_t i = 0; i < record.tread_count; ++i) {
        const std::string field = "tread_nodes[" + std::to_string(i) + "]";
        treadNodes.push_back(NodeAt(softBody, record.tread_nodes[i], id, field.c_str()));
    }
}

void WheelComponent::Start() {
    steering = GetComponent<SteeringComponent>().get();
}

float WheelComponent::ComputeBrakeTorque() const {
    if (brakeType == 0) {
        return 0.0f;
    }
    float service = brakeForce * brakeInput;
    // Anti-lock eases the pedal brake only: the hand brake is meant to lock the wheels.
    if (antiLockActive) {
        service *= antiLockFactor;
    }
    const float hand = (brakeType == 4 || handBrakeInput == 0.0f) ? 0.0f : handBrakeForce;
    float steer = 0.0f;
    if (steering && treadSpeed < 20.0f) {
        const float s = steering->steeringValue;
        if ((brakeType == 3 && s < 0.0f) || (brakeType == 2 && s > 0.0f)) {
            steer = brakeForce * std::fabs(s);
        }
    }
    if (service == 0.0f && hand == 0.0f && steer == 0.0f) {
        return 0.0f;
    }
    const float total = hand + service + steer;
    // The torque that would bring the tread to rest within one step. Clamping the brake to it
    // (and to the side that opposes the motion) keeps a brake from ever driving the wheel
    // backwards; a wheel at rest gets only a torque that holds it.
    const float stop = (radius * smoothedSpeed * mass) / (-PHYSICS_STEP) - groundReaction;
    if (treadSpeed > 0.0f) {
        return ClampValue(stop, -total, 0.0f);
    }
    return ClampValue(stop, 0.0f, total);
}

void WheelComponent::PhysicsUpdate() {
    const float dt = PHYSICS_STEP;
    hitPointSum = float3::ZERO;
    hitCount = 0;

    // Traction control fades in with speed: at a standstill a spinning wheel is left alone.
    if (tractionFactor != 1.0f) {
        const float e = std::fmin(std::fabs(treadSpeed) / 5.0f, 1.0f);
        driveTorque = driveTorque * std::pow(tractionFactor, e);
    }
    driveTorque += ComputeBrakeTorque();

    float3 axle = hubNodeB->position - hubNodeA->position;
    axle.normalise();
    node_cl* evenHub = wheelSide == -1 ? hubNodeB : hubNodeA;
    node_cl* oddHub = wheelSide == -1 ? hubNodeA : hubNodeB;

    const float oldSpeed = treadSpeed;
    treadSpeed = 0.0f;
    const size_t n = treadNodes.size();
    int contacts = 0;
    float3 sumN;
    float3 slipWeighted;
    if (n > 0) {
        const float tau = driveTorque / static_cast<float>(n);
        for (size_t i = 0; i < n; ++i) {
            node_cl& tread = *treadNodes[i];
            const node_cl& hub = (i % 2 == 0) ? *evenHub : *oddHub;
            const float3 r = tread.position - hub.position;
            const float rLength = r.length();
            // Tangent scaled by the sine between axle and spoke: a tread node that has slid along
            // the axle gets proportionally less drive.
            const float3 t = axle.cross(r) / rLength;
            tread.force += t * tau / rLength;
            tread.force = ClampForce(tread.force, -TREAD_FORCE_LIMIT, TREAD_FORCE_LIMIT);
            tread.velocity = ClampForce(tread.velocity, -TREAD_VELOCITY_LIMIT, TREAD_VELOCITY_LIMIT);
            treadSpeed += t.dot(tread.velocity - hub.velocity);
            if (tread.in_contact || tread.body_contact) {
                ++contacts;
                const float3 normal = tread.contact_force;
                sumN += normal;
                slipWeighted += tread.slip_velocity * normal.length();
                if (i % 2 == 0) {
                    hitPointSum += tread.position;
                    ++hitCount;
                }
            }
        }
    }

    if (contacts > 0) {
        if (sumN.squaredLength() >= 1e-12f) {
            ++slipSamples;
            slipSum += slipWeighted / sumN.length() / static_cast<float>(contacts);
            contactForce = sumN / static_cast<float>(contacts);
        } else {
            contactForce = sumN;
        }
    } else {
        contactForce = float3::ZERO;
    }
    if (hitCount >= 1) {
        hitPointSum /= static_cast<float>(hitCount);
    }

    if (n > 0) {
        treadSpeed = treadSpeed / static_cast<float>(n);
    }
    smoothedSpeed = 0.1f * treadSpeed + 0.99f * smoothedSpeed;
    // The tread's actual change of speed minus what the applied torque alone would have produced:
    // the remainder is what the ground did to it. The brake subtracts it from its stop torque.
    groundReaction = mass * (treadSpeed - (oldSpeed + (appliedTorque / radius / mass) * dt)) / dt;
    rotationAngle += (treadSpeed / radius) * dt;

    // Reaction couple on the chassis. Only the part of the reaction pair's separation that is
    // perpendicular to the axle can carry a torque about it; a pair lying mostly along the axle
    // would need huge forces for little torque, so it gets none.
    const float3 d = reactionNodeA->position - reactionNodeB->position;
    const float3 p = d - axle * axle.dot(d);
    const float pLength = p.length();
    const float along = (d - p).length();
    if (pLength > 0.01f && 2.0f * along < pLength && std::fabs(driveTorque) > 0.01f) {
        const float3 pUnit = p / pLength;
        const float k = (1.0f - 2.0f * along / pLength) * (driveTorque * 0.5f / pLength);
        const float3 f = axle.cross(pUnit) * k;
        reactionNodeA->force -= f;
        reactionNodeB->force += f;
    }

    appliedTorque = driveTorque;
    driveTorque = 0.0f;
}

void WheelComponent::BridgeWrite() {
    if (torqueOut) {
        *torqueOut = appliedTorque;
    }
    if (speedOut) {
        *speedOut = treadSpeed;
    }
    float3 slip;
    if (slipSamples >= 1) {
        slip = slipSum / static_cast<float>(slipSamples);
        slipSum = float3::ZERO;
        slipSamples = 0;
    }
    if (slipOut) {
        *slipOut = slip;
    }
    if (forceOut) {
        *forceOut = contactForce;
    }
    // A frame that ran no physics step must not repeat the last step's force.
    contactForce = float3::ZERO;
    if (hitPointOut) {
        *hitPointOut = hitPointSum;
    }
}

void WheelComponent::Reset() {
    treadSpeed = 0.0f;
    smoothedSpeed = 0.0f;
    driveTorque = 0.0f;
    appliedTorque = 0.0f;
    groundReaction = 0.0f;
    rotationAngle = 0.0f;
    tractionFactor = 1.0f;
    slipSamples = 0;
    slipSum = float3::ZERO;
    contactForce = float3::ZERO;
}

} // namespace NorvikEngine
