/*
 * Connects a car's parts to the physics engine through shared memory cells. On construction each
 * part adds one set-up record that carries its settings and, except for the differential, pointers
 * to its own cells; steering adds none when an edge is missing. Before each physics tick the
 * engine, steering and stability parts write their input cells, and the tick hooks read back what
 * the engine wrote. Inputs come from the player's CarInputs unless the car's soft body has its own
 * controls. The cells must outlive the engine's use of them, since the records hold raw pointers.
 */
#include "bridge/DrivetrainComponents.h"

#include "bridge/SoftBodyComponent.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace NorvikEngine::Bridge {

// The arc cosine of the normalised dot product gives 0 to 180 degrees, and the side of the axis on
// which the cross product falls gives the sign. From (0, 0, 1) to (1, 0, 0) about (0, 1, 0) the
// cross product is (0, 1, 0), so the result is +90; swapping the two directions gives -90.
float SignedAngle(Vector3 from, Vector3 to, Vector3 axis) {
    float denominator = std::sqrt(from.sqrMagnitude() * to.sqrMagnitude());
    float unsignedAngle = 0.0f;
    // A zero-length direction would divide by zero; the angle stays 0 instead.
    if (denominator >= 1e-15f) {
        // Rounding can push the quotient just past 1, where acos returns NaN, hence the clamp.
        float cosine = std::clamp(Vector3::Dot(from, to) / denominator, -1.0f, 1.0f);
        unsignedAngle = std::acos(cosine) * Host::Mathf::Rad2Deg;
    }
    float side = Vector3::Dot(axis, Vector3::Cross(from, to));
    return side < 0.0f ? -unsignedAngle : unsignedAngle;
}

// --- wheel ---

void WheelComponent::Awake() {
    _softBody = node().GetComponentInParent<SoftBodyComponent>();
}

void WheelComponent::OnInit(FObject*) {}

FComponent::Action WheelComponent::OnConstruct(NativeCollection& data) {
    // The record carries a bare pointer to this copy, so the closure returned below shares
    // ownership and keeps it alive until FinishConstruct runs.
    auto treadNodes = std::make_shared<std::vector<std::int32_t>>(idx_tn);
    d_wheel_comp_data record{};
    record.component_id = Id();
    record.wheel_side = wheelSide;
    record.tread_count = static_cast<std::int32_t>(treadNodes->size());
    record.brake_type = brakeType;
    record.reaction_node_a = n1;
    record.reaction_node_b = n2;
    record.hub_node_a = n3;
    record.hub_node_b = n4;
    record.reserved = 0;
    record.mass = mass;
    record.radius = radius;
    record.brake_force = brakeForce;
    record.hand_brake_force = handBrakeForce;
    record.tread_nodes = treadNodes->data();
    record.torque_out = torque.GetUnsafePtr();
    record.speed_out = speed.GetUnsafePtr();
    record.slip_out = slip.GetUnsafePtr();
    record.force_out = force.GetUnsafePtr();
    record.hit_point_out = hitPoint.GetUnsafePtr();
    data.AddStruct(record);
    // The action stays stored in _na along with its shared pointer, so the buffer is released by
    // swapping with an empty vector; clear() would keep the capacity.
    return [treadNodes] { std::vector<std::int32_t>().swap(*treadNodes); };
}

void WheelComponent::OnTick(float) {
    if (_softBody == nullptr)
        return;
    const auto& nodes = _softBody->NodePositions();
    auto count = static_cast<std::int32_t>(nodes.size());
    // The hub indices are authored and the node list may still be empty, so both are checked
    // before use; the last angle is kept when they do not fit.
    if (n3 < 0 || n4 < 0 || n3 >= count || n4 >= count)
        return;
    Vector3 axle = (nodes[n3] - nodes[n4]).normalized();
    Vector3 forward = _softBody->OriginPoint()->forward();
    // The axle lies across the wheel, so 90 degrees are added to get the steering angle. With the
    // body facing (0, 0, 1) and the axle along (-1, 0, 0), the signed angle is -90 and the wheel
    // reads 0.
    angle = SignedAngle(forward, axle, Vector3::up()) + 90.0f;
}

// --- engine ---

EngineSound EngineComponent::SoundFor(float engineRpm) const {
    // Full scale lies at 1.25 times maxRpm. With the defaults that is 6250 rpm, so 3125 rpm gives
    // a = 0.5, a pitch of 0.75 and a volume of 0.7 * 0.5 = 0.35.
    float a = engineRpm / (maxRpm * 1.25f);
    EngineSound sound;
    sound.volume = baseEngineVolume * (minEngineVolume + a * (maxEngineVolume - minEngineVolume));
    sound.pitch =
        minEngineSoundPitch + (maxEngineSoundPitch - minEngineSoundPitch) * std::clamp(a, 0.0f, 1.0f);
    return sound;
}

FComponent::Action EngineComponent::OnConstruct(NativeCollection& data) {
    auto table = std::make_shared<std::vector<float>>();
    table->reserve(2 * torqueTable.size());
    // Points are laid out as x, y, x, y, so three points make six floats, while torque_point_count
    // below counts points, not floats.
    for (Host::Vector2 point : torqueTable) {
        table->push_back(point.x);
        table->push_back(point.y);
    }
    auto ratios = std::make_shared<std::vector<float>>(gearRatios);

    d_engine_data record{};
    record.base_torque = baseTorque;
    record.stall_rpm = stallRpm;
    record.clutch_force = clutchForce;
    record.max_rpm = maxRpm;
    record.min_rpm = minRpm;
    record.idle_rpm = idleRpm;
    record.inertia = inertia;
    record.braking_torque = brakingTorque;
    record.clutch_inertia = clutchInertia;
    record.clutch_time = clutchTime;
    record.shift_time = shiftTime;
    record.final_ratio = finalRatio;
    record.torque_point_count = static_cast<std::int32_t>(torqueTable.size());
    record.torque_points = table->data();
    record.gear_ratio_count = static_cast<std::int32_t>(ratios->size());
    record.gear_ratios = ratios->data();
    record.rpm_out = rpm.GetUnsafePtr();
    record.torque_out = torque.GetUnsafePtr();
    record.throttle_in = throttle.GetUnsafePtr();
    record.brake_in = brake.GetUnsafePtr();
    record.gear_out = gearIndex.GetUnsafePtr();
    data.AddStruct(record);
    return [table, ratios] {
        std::vector<float>().swap(*table);
        std::vector<float>().swap(*ratios);
    };
}

namespace {

/// The car's own controls when a driver steers it, else null (the player's inputs).
/// The controls of the car this adapter belongs to; none for an adapter made outside a scene node.
const CarControls* OwnControls(const Host::Behaviour& adapter) {
    if (!adapter.hasNode())
        return nullptr;
    const auto* body = adapter.node().GetComponentInParent<SoftBodyComponent>();
    // A part with no soft body above it also gets null and so follows the player's inputs.
    return body ? body->ownControls : nullptr;
}

} // namespace

void EngineComponent::OnBeforePhysicsTick() {
    const CarControls* own = OwnControls(*this);
    brake.Value() = own ? own->Brake : CarInputs::Brake;
    throttle.Value() = own ? own->Throttle : CarInputs::Throttle;
}

void EngineComponent::OnTick(float) {
    engineSound = SoundFor(rpm.Value());
    if (engineSource != nullptr) {
        engineSource->volume = engineSound.volume;
        engineSource->pitch = engineSound.pitch;
    }
    // A car with its own controls must not overwrite the figures of the player's car.
    if (OwnControls(*this) != nullptr)
        return;
    CarStatistics::RPM = rpm.Value();
    CarStatistics::CurrentGear = gearIndex.Value();
}

// --- steering ---

FComponent::Action SteeringComponent::OnConstruct(NativeCollection& data) {
    // Without both edges the car has no native steering at all.
    if (LeftIndex == -1 || RightIndex == -1)
        return {};
    // The cell exists only alongside a record, which is what HasRecord and the tick below test.
    steering = std::make_unique<NativeValue<float>>();
    d_steering_data record{};
    record.left_edge = LeftIndex;
    record.right_edge = RightIndex;
    record.steer_range = steerRange;
    record.steer_speed = steerSpeed;
    record.steer_return_speed = steerReturnSpeed;
    record.steering_in = steering->GetUnsafePtr();
    data.AddStruct(record);
    return {};
}

void SteeringComponent::OnBeforePhysicsTick() {
    if (!steering)
        return;
    const CarControls* own = OwnControls(*this);
    steering->Value() = own ? own->Steering : CarInputs::Steering;
}

// --- differential ---

FComponent::Action DifferentialComponent::OnConstruct(NativeCollection& data) {
    d_differential_data record{};
    record.component_id = GetInstanceID();
    record.left_wheel_id = wheelL ? wheelL->Id() : 0;
    record.right_wheel_id = wheelR ? wheelR->Id() : 0;
    record.is_drive = isDrive ? 1 : 0;
    data.AddStruct(record);
    return {};
}

// --- stability control ---

FComponent::Action ESCComponent::OnConstruct(NativeCollection& data) {
    // The cells are filled before the record is added, so the engine's first read already finds
    // the authored flags.
    tcEnabled.Value() = TCEnabled ? 1 : 0;
    absEnabled.Value() = ABSEnabled ? 1 : 0;
    d_esc_data record{};
    record.tc_force = tcForce;
    record.tc_rate = tcRate;
    record.ab_force = abForce;
    record.ab_min_speed = abMinSpeed;
    record.ab_rate = abRate;
    record.tc_enabled_in = tcEnabled.GetUnsafePtr();
    record.abs_enabled_in = absEnabled.GetUnsafePtr();
    record.speed_out = speed.GetUnsafePtr();
    data.AddStruct(record);
    return {};
}

void ESCComponent::OnBeforePhysicsTick() {
    tcEnabled.Value() = TCEnabled ? 1 : 0;
    absEnabled.Value() = ABSEnabled ? 1 : 0;
}

void ESCComponent::OnTick(float) {
    actualSpeed = speed.Value() * 3.6f;
}

} // namespace NorvikEngine::Bridge
