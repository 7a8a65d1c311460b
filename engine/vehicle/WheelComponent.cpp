#include "vehicle/WheelComponent.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <stdexcept>
#include <string>

#if defined(__x86_64__)
#include <emmintrin.h>
#endif

#include "app/Constants.h"
#include "app/Initializer.h"
#include "app/Object.h"
#include "math/CpuFeatures.h"
#include "softbody/SoftBodyComponent.h"
#include "vehicle/SteeringComponent.h"
#include "vehicle/TreadLanes.h"
#include "vehicle/VehicleLookup.h"

namespace NorvikEngine {
namespace {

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
    // Four at once reads every node before writing any and the hubs once per step: it needs no
    // tread node twice and no hub among the treads (the hubs are only read).
    std::vector<const node_cl*> sorted(treadNodes.begin(), treadNodes.end());
    std::sort(sorted.begin(), sorted.end());
    distinctNodes = std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end() &&
                    !std::binary_search(sorted.begin(), sorted.end(), hubNodeA) &&
                    !std::binary_search(sorted.begin(), sorted.end(), hubNodeB);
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

namespace {

#if defined(__x86_64__)
// A node's position, velocity and force are each three floats followed by another field of the
// node, so each is read and written as a four-float row whose fourth float is put back as read.
static_assert(offsetof(node_cl, position) + 16 <= sizeof(node_cl) &&
              offsetof(node_cl, velocity) + 16 <= sizeof(node_cl) &&
              offsetof(node_cl, force) + 16 <= sizeof(node_cl));

// ClampValue in every lane: below lo gives lo, above hi gives hi, anything else (NaN) is kept.
inline __m128 ClampLanes(__m128 v, __m128 lo, __m128 hi) {
    const __m128 below = _mm_cmplt_ps(v, lo);
    const __m128 above = _mm_cmpgt_ps(v, hi);
    v = _mm_or_ps(_mm_and_ps(below, lo), _mm_andnot_ps(below, v));
    return _mm_or_ps(_mm_and_ps(above, hi), _mm_andnot_ps(above, v));
}

// (v.x + v.y) + v.z, the order of float3::dot and length.
inline float SumXyz(__m128 v) {
    __m128 s = _mm_add_ss(v, _mm_shuffle_ps(v, v, _MM_SHUFFLE(1, 1, 1, 1)));
    s = _mm_add_ss(s, _mm_shuffle_ps(v, v, _MM_SHUFFLE(2, 2, 2, 2)));
    return _mm_cvtss_f32(s);
}
#endif

} // namespace

#if defined(__x86_64__)
namespace {

// The scalar operations of DriveTreadNode, three lanes at a time and each lane in the same order;
// axle is (x, y, z, 0).
inline float DriveRow(node_cl& tread, const node_cl& hub, __m128 a, float tau) {
    const __m128 xyz = _mm_castsi128_ps(_mm_setr_epi32(-1, -1, -1, 0));
    // The position row's fourth float is the node's flags, whose bits read as a tiny float: it is
    // cleared before any arithmetic so that no lane ever works on such values.
    const __m128 r = _mm_sub_ps(_mm_and_ps(xyz, _mm_loadu_ps(&tread.position.x)),
                                _mm_and_ps(xyz, _mm_loadu_ps(&hub.position.x)));
    const __m128 rLength = _mm_set1_ps(std::sqrt(SumXyz(_mm_mul_ps(r, r))));
    const __m128 cross = _mm_sub_ps(_mm_mul_ps(_mm_shuffle_ps(a, a, _MM_SHUFFLE(3, 0, 2, 1)),
                                               _mm_shuffle_ps(r, r, _MM_SHUFFLE(3, 1, 0, 2))),
                                    _mm_mul_ps(_mm_shuffle_ps(a, a, _MM_SHUFFLE(3, 1, 0, 2)),
                                               _mm_shuffle_ps(r, r, _MM_SHUFFLE(3, 0, 2, 1))));
    const __m128 t = _mm_div_ps(cross, rLength);
    const __m128 oldForce = _mm_loadu_ps(&tread.force.x);
    __m128 force = _mm_add_ps(oldForce, _mm_div_ps(_mm_mul_ps(t, _mm_set1_ps(tau)), rLength));
    force = ClampLanes(force, _mm_set1_ps(-TREAD_FORCE_LIMIT), _mm_set1_ps(TREAD_FORCE_LIMIT));
    _mm_storeu_ps(&tread.force.x, _mm_or_ps(_mm_and_ps(xyz, force), _mm_andnot_ps(xyz, oldForce)));
    const __m128 oldVelocity = _mm_loadu_ps(&tread.velocity.x);
    __m128 velocity =
        ClampLanes(oldVelocity, _mm_set1_ps(-TREAD_VELOCITY_LIMIT), _mm_set1_ps(TREAD_VELOCITY_LIMIT));
    velocity = _mm_or_ps(_mm_and_ps(xyz, velocity), _mm_andnot_ps(xyz, oldVelocity));
    _mm_storeu_ps(&tread.velocity.x, velocity);
    return SumXyz(_mm_mul_ps(t, _mm_sub_ps(velocity, _mm_loadu_ps(&hub.velocity.x))));
}

// The four-float row at `offset` of four nodes, as lanes x, y, z and the fourth float; and back.
inline void LoadRows(node_cl* const* nodes, size_t offset, __m128& x, __m128& y, __m128& z, __m128& w) {
    const auto row = [&](int k) {
        return _mm_loadu_ps(reinterpret_cast<const float*>(reinterpret_cast<const char*>(nodes[k]) + offset));
    };
    x = row(0);
    y = row(1);
    z = row(2);
    w = row(3);
    _MM_TRANSPOSE4_PS(x, y, z, w);
}
inline void StoreRows(node_cl* const* nodes, size_t offset, __m128 x, __m128 y, __m128 z, __m128 w) {
    _MM_TRANSPOSE4_PS(x, y, z, w);
    const __m128 rows[4] = {x, y, z, w};
    for (int k = 0; k < 4; ++k) {
        _mm_storeu_ps(reinterpret_cast<float*>(reinterpret_cast<char*>(nodes[k]) + offset), rows[k]);
    }
}

// Four tread nodes at once, lane k for node k: the same operations as DriveRow in the same order
// (rows are turned into x, y and z across the four nodes and back), so each node ends up with the
// same bits. hx..hvz hold the hubs of the four nodes. Adds the four speeds to `speed` in node order.
inline void DriveFour(node_cl* const* treads, const __m128 (&hub)[6], __m128 a, __m128 tau, float& speed) {
    __m128 px, py, pz, pw;
    LoadRows(treads, offsetof(node_cl, position), px, py, pz, pw);
    const __m128 rx = _mm_sub_ps(px, hub[0]);
    const __m128 ry = _mm_sub_ps(py, hub[1]);
    const __m128 rz = _mm_sub_ps(pz, hub[2]);
    const __m128 rLength =
        _mm_sqrt_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(rx, rx), _mm_mul_ps(ry, ry)), _mm_mul_ps(rz, rz)));
    const __m128 ax = _mm_shuffle_ps(a, a, _MM_SHUFFLE(0, 0, 0, 0));
    const __m128 ay = _mm_shuffle_ps(a, a, _MM_SHUFFLE(1, 1, 1, 1));
    const __m128 az = _mm_shuffle_ps(a, a, _MM_SHUFFLE(2, 2, 2, 2));
    const __m128 tx = _mm_div_ps(_mm_sub_ps(_mm_mul_ps(ay, rz), _mm_mul_ps(az, ry)), rLength);
    const __m128 ty = _mm_div_ps(_mm_sub_ps(_mm_mul_ps(az, rx), _mm_mul_ps(ax, rz)), rLength);
    const __m128 tz = _mm_div_ps(_mm_sub_ps(_mm_mul_ps(ax, ry), _mm_mul_ps(ay, rx)), rLength);

    const __m128 forceLo = _mm_set1_ps(-TREAD_FORCE_LIMIT);
    const __m128 forceHi = _mm_set1_ps(TREAD_FORCE_LIMIT);
    __m128 fx, fy, fz, fw;
    LoadRows(treads, offsetof(node_cl, force), fx, fy, fz, fw);
    fx = ClampLanes(_mm_add_ps(fx, _mm_div_ps(_mm_mul_ps(tx, tau), rLength)), forceLo, forceHi);
    fy = ClampLanes(_mm_add_ps(fy, _mm_div_ps(_mm_mul_ps(ty, tau), rLength)), forceLo, forceHi);
    fz = ClampLanes(_mm_add_ps(fz, _mm_div_ps(_mm_mul_ps(tz, tau), rLength)), forceLo, forceHi);
    // fw, the float after each force, goes back as it was.
    StoreRows(treads, offsetof(node_cl, force), fx, fy, fz, fw);

    const __m128 velocityLo = _mm_set1_ps(-TREAD_VELOCITY_LIMIT);
    const __m128 velocityHi = _mm_set1_ps(TREAD_VELOCITY_LIMIT);
    __m128 vx, vy, vz, vw;
    LoadRows(treads, offsetof(node_cl, velocity), vx, vy, vz, vw);
    vx = ClampLanes(vx, velocityLo, velocityHi);
    vy = ClampLanes(vy, velocityLo, velocityHi);
    vz = ClampLanes(vz, velocityLo, velocityHi);
    alignas(16) float speeds[4];
    _mm_store_ps(speeds, _mm_add_ps(_mm_add_ps(_mm_mul_ps(tx, _mm_sub_ps(vx, hub[3])),
                                               _mm_mul_ps(ty, _mm_sub_ps(vy, hub[4]))),
                                    _mm_mul_ps(tz, _mm_sub_ps(vz, hub[5]))));
    StoreRows(treads, offsetof(node_cl, velocity), vx, vy, vz, vw);
    for (const float s : speeds) {
        speed += s;
    }
}

const bool kEightLanes = ProcessorHasAvx2();

} // namespace
#endif

float WheelComponent::DriveTreadNodes(node_cl* const* treads, size_t n, const node_cl& evenHub,
                                      const node_cl& oddHub, const float3& axle, float tau, bool fourAtOnce) {
    float speed = 0.0f;
    size_t i = 0;
#if defined(__x86_64__)
    const __m128 a = _mm_setr_ps(axle.x, axle.y, axle.z, 0.0f);
    if (fourAtOnce) {
        // Lanes alternate even and odd hubs, as the nodes do.
        const __m128 lanes[6] = {
            _mm_setr_ps(evenHub.position.x, oddHub.position.x, evenHub.position.x, oddHub.position.x),
            _mm_setr_ps(evenHub.position.y, oddHub.position.y, evenHub.position.y, oddHub.position.y),
            _mm_setr_ps(evenHub.position.z, oddHub.position.z, evenHub.position.z, oddHub.position.z),
            _mm_setr_ps(evenHub.velocity.x, oddHub.velocity.x, evenHub.velocity.x, oddHub.velocity.x),
            _mm_setr_ps(evenHub.velocity.y, oddHub.velocity.y, evenHub.velocity.y, oddHub.velocity.y),
            _mm_setr_ps(evenHub.velocity.z, oddHub.velocity.z, evenHub.velocity.z, oddHub.velocity.z),
        };
        if (kEightLanes) {
            i = TreadLanes::DriveEights(treads, n, evenHub, oddHub, axle, tau, speed);
        }
        const __m128 tau4 = _mm_set1_ps(tau);
        for (; i + 4 <= n; i += 4) {
            DriveFour(treads + i, lanes, a, tau4, speed);
        }
    }
    for (; i < n; ++i) {
        speed += DriveRow(*treads[i], i % 2 == 0 ? evenHub : oddHub, a, tau);
    }
#else
    (void)fourAtOnce;
    for (; i < n; ++i) {
        speed += DriveTreadNode(*treads[i], i % 2 == 0 ? evenHub : oddHub, axle, tau);
    }
#endif
    return speed;
}

float WheelComponent::DriveTreadNode(node_cl& tread, const node_cl& hub, const float3& axle, float tau) {
#if defined(__x86_64__)
    return DriveRow(tread, hub, _mm_setr_ps(axle.x, axle.y, axle.z, 0.0f), tau);
#else
    const float3 r = tread.position - hub.position;
    const float rLength = r.length();
    const float3 t = axle.cross(r) / rLength;
    tread.force += t * tau / rLength;
    tread.force = ClampForce(tread.force, -TREAD_FORCE_LIMIT, TREAD_FORCE_LIMIT);
    tread.velocity = ClampForce(tread.velocity, -TREAD_VELOCITY_LIMIT, TREAD_VELOCITY_LIMIT);
    return t.dot(tread.velocity - hub.velocity);
#endif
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
        treadSpeed = DriveTreadNodes(treadNodes.data(), n, *evenHub, *oddHub, axle, tau, distinctNodes);
        // Driving changes only forces and velocities, so the contact results can be gathered after.
        for (size_t i = 0; i < n; ++i) {
            const node_cl& tread = *treadNodes[i];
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
